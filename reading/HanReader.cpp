#include "reading/HanReader.h"

#include "reading/HanText.h"
#include "reading/Segmenter.h"

#include <algorithm>

namespace reading {

namespace {

// Characters that keep the neutral tone the word list gives them: particles
// and the suffixes of grammar. Elsewhere a neutral tone in the list (知识
// zhī shi, 收拾 shōu shi) becomes the character's full tone, as careful,
// read-aloud Mandarin says it.
bool KeepsNeutralTone(char32_t c, bool last)
{
    if (std::u32string_view(U"了着过的地得么们吗呢吧啊呀哇啦嘛哪咯喽呗嘞").find(c) != std::u32string_view::npos)
        return true;
    return last && std::u32string_view(U"子头边").find(c) != std::u32string_view::npos;
}

bool IsNeutral(std::string_view syllable)
{
    return !syllable.empty() && syllable.back() == '5';
}

}  // namespace

HanReader::HanReader(std::shared_ptr<const Dictionary> dictionary)
    : m_dictionary(std::move(dictionary)), m_rules(*m_dictionary), m_foreignNames(*m_dictionary)
{
}

SyllableId HanReader::ReadingInWord(char32_t c, SyllableId syllable, bool last) const
{
    const std::string_view toned = m_dictionary->Syllable(syllable);
    if (!IsNeutral(toned) || KeepsNeutralTone(c, last))
        return syllable;
    // The same syllable with the character's own tone, if it has one.
    CharReadings readings;
    if (!m_dictionary->FindChar(c, readings))
        return syllable;
    const std::string_view letters = toned.substr(0, toned.size() - 1);
    for (SyllableId candidate : readings.all) {
        const std::string_view s = m_dictionary->Syllable(candidate);
        if (!IsNeutral(s) && s.substr(0, s.size() - 1) == letters)
            return candidate;
    }
    return syllable;
}

void HanReader::Read(std::u16string_view text, std::vector<ReadChar>& chars) const
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t units = 0;
        if (!IsHan(CodePointAt(text, i, units))) {
            i += units;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && IsHan(CodePointAt(text, i, units)))
            i += units;
        ReadRun(text, begin, i, chars);
    }
}

void HanReader::ReadRun(std::u16string_view text, std::size_t begin, std::size_t end, std::vector<ReadChar>& chars) const
{
    thread_local std::vector<Token> tokens;
    tokens.clear();
    Segment(*m_dictionary, text, begin, end, tokens);
    auto tokenText = [&](std::size_t k) { return text.substr(tokens[k].start, tokens[k].length); };
    auto isSingle = [&](std::size_t k) {
        std::size_t units = 0;
        CodePointAt(text, tokens[k].start, units);
        return units == tokens[k].length;
    };

    // Runs of single characters that no word holds and that look like a
    // transliterated name: the first and the end of the run for each token.
    thread_local std::vector<bool> foreign;
    foreign.assign(tokens.size(), false);
    for (std::size_t k = 0; k < tokens.size();) {
        std::size_t end = k;
        std::u32string chars;
        while (end < tokens.size() && isSingle(end)) {
            std::size_t units = 0;
            chars += CodePointAt(text, tokens[end].start, units);
            ++end;
        }
        if (end == k) {
            ++k;
            continue;
        }
        if (ForeignNames::LooksTransliterated(chars))
            std::fill(foreign.begin() + static_cast<long>(k), foreign.begin() + static_cast<long>(end), true);
        k = end;
    }

    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        if (!isSingle(k) && token.word != kNotAWord) {
            const auto syllables = m_dictionary->WordSyllables(token.word);
            for (std::size_t u = 0; u < token.length;) {
                std::size_t units = 0;
                const char32_t c = CodePointAt(text, token.start + u, units);
                const bool last = u + units >= token.length;
                chars.push_back({static_cast<std::uint32_t>(token.start + u), static_cast<std::uint8_t>(units), u == 0,
                                 last, m_dictionary->KeepsOwnTone(token.word, u), ReadingInWord(c, syllables[u], last)});
                u += units;
            }
            continue;
        }
        // A character that is a word by itself, or that no word holds.
        for (std::size_t u = 0; u < token.length;) {
            std::size_t units = 0;
            const char32_t c = CodePointAt(text, token.start + u, units);
            SyllableId syllable = foreign[k] ? m_foreignNames.Reading(c) : kNoSyllable;
            if (syllable == kNoSyllable) {
                const RuleContext context{k > 0 ? tokenText(k - 1) : std::u16string_view{},
                                          k + 1 < tokens.size() ? tokenText(k + 1) : std::u16string_view{}};
                syllable = m_rules.Apply(c, context);
            }
            if (syllable == kNoSyllable) {
                CharReadings readings;
                if (m_dictionary->FindChar(c, readings)) {
                    // Single characters side by side are most often a name or
                    // a term the list lacks: parts of a word, not words.
                    const bool partOfUnknownWord = (k > 0 && isSingle(k - 1)) || (k + 1 < tokens.size() && isSingle(k + 1));
                    syllable = partOfUnknownWord ? readings.insideWords : readings.alone;
                }
            }
            chars.push_back({static_cast<std::uint32_t>(token.start + u), static_cast<std::uint8_t>(units), true, true,
                             false, syllable});
            u += units;
        }
    }
}

}  // namespace reading
