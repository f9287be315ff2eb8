/*
 * Turns text into one ReadChar for each Chinese character, with its place, its word boundaries and
 * its syllable. Read walks the text once, takes fixed words as given and passes each remaining
 * stretch of Chinese characters to ReadRun. That segments the stretch, picks a syllable for each
 * character from the rules or the dictionary, and appends the results. Two passes over the entries
 * just appended then correct tones that depend on neighbouring characters.
 */
#include "reading/HanReader.h"

#include "reading/HanText.h"
#include "reading/Segmenter.h"

#include <algorithm>

namespace reading {

namespace {

// The characters of kinship terms, whose doubled forms (妈妈, 叔叔) have the
// neutral tone on the second.
constexpr std::u16string_view kKinship = u"妈爸哥姐弟妹爷奶姥公婆叔婶舅伯姑姨嫂";

}  // namespace

// The rule tables are built from *m_dictionary, because the parameter has been moved from by then.
// The pointer must not be null, and m_dictionary must be declared before the other members, as
// members are initialised in the order of declaration.
HanReader::HanReader(std::shared_ptr<const Dictionary> dictionary)
    : m_dictionary(std::move(dictionary)),
      m_rules(*m_dictionary),
      m_wordRules(*m_dictionary),
      m_foreignNames(*m_dictionary),
      m_surnames(*m_dictionary)
{
}

// The fixed words must be sorted by start, must not overlap and must begin on a character
// boundary, since one is taken only when i lands exactly on its start. Entries are appended to
// chars, which is not cleared.
void HanReader::Read(std::u16string_view text, std::vector<ReadChar>& chars, std::span<const FixedReading> fixed) const
{
    std::size_t i = 0;
    std::size_t f = 0;  // the next fixed word
    while (i < text.size()) {
        // Tested before IsHan, so a fixed word is taken whole even if it holds characters that are
        // not Chinese.
        if (f < fixed.size() && fixed[f].start == i) {
            ReadFixed(text, fixed[f++], chars);
            i = fixed[f - 1].start + fixed[f - 1].length;
            continue;
        }
        std::size_t units = 0;
        if (!IsHan(CodePointAt(text, i, units))) {
            i += units;
            continue;
        }
        // A run of Chinese characters ends where a fixed word begins.
        const std::size_t stop = f < fixed.size() ? fixed[f].start : text.size();
        const std::size_t begin = i;
        while (i < stop && IsHan(CodePointAt(text, i, units)))
            i += units;
        ReadRun(text, begin, i, chars);
    }
}

void HanReader::ReadFixed(std::u16string_view text, const FixedReading& word, std::vector<ReadChar>& chars) const
{
    // k counts characters while i counts UTF-16 units: a surrogate pair moves i by 2 but k by 1. A
    // character for which the entry has no syllable still gets a ReadChar, with kNoSyllable.
    std::size_t k = 0;  // the syllable of the character
    for (std::size_t i = word.start, units = 0; i < word.start + word.length; i += units, ++k) {
        CodePointAt(text, i, units);
        const std::string_view syllable = word.entry->Syllable(k);
        chars.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(units), i == word.start,
                         i + units >= word.start + word.length, true,
                         syllable.empty() ? kNoSyllable : m_dictionary->FindSyllable(syllable)});
    }
}

void HanReader::ReadRun(std::u16string_view text, std::size_t begin, std::size_t end, std::vector<ReadChar>& chars) const
{
    // Kept between calls to reuse the memory, and one for each thread so that concurrent const
    // calls do not share it. It must be cleared here, as it still holds the last run's tokens.
    thread_local std::vector<Token> tokens;
    tokens.clear();
    Segment(*m_dictionary, text, begin, end, tokens);
    auto tokenText = [&](std::size_t k) { return text.substr(tokens[k].start, tokens[k].length); };
    // Compares units rather than testing for length 1, so a character written as a surrogate pair
    // counts as single too.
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
        // This end and the chars below hide the parameters of the same names; after the loop those
        // names mean the run's end and the output again.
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

    auto senseOf = [&](std::size_t k) {
        return tokens[k].word == kNotAWord ? Dictionary::Sense::Unknown : m_dictionary->WordSense(tokens[k].word);
    };
    // Neighbours and surrounding text stop at the edges of the run, so a rule never sees past
    // punctuation or a fixed word. For the first token, the previous word and the text before it
    // are empty.
    auto contextOf = [&](std::size_t k) {
        const std::size_t wordEnd = tokens[k].start + tokens[k].length;
        return RuleContext{k > 0 ? tokenText(k - 1) : std::u16string_view{},
                           k + 1 < tokens.size() ? tokenText(k + 1) : std::u16string_view{},
                           k + 2 < tokens.size() ? tokenText(k + 2) : std::u16string_view{},
                           text.substr(begin, tokens[k].start - begin),
                           text.substr(wordEnd, end - wordEnd),
                           k > 0 ? senseOf(k - 1) : Dictionary::Sense::Unknown};
    };
    // Marks where this run's entries begin, so that the passes at the end leave fixed words and
    // earlier runs as they are.
    const std::size_t runStart = chars.size();
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        if (!isSingle(k) && token.word != kNotAWord) {
            // A rule for the whole word overrides the dictionary's syllables. Either span is
            // indexed by UTF-16 unit, not by character.
            std::span<const SyllableId> syllables = m_wordRules.Apply(tokenText(k), contextOf(k));
            if (syllables.empty())
                syllables = m_dictionary->WordSyllables(token.word);
            for (std::size_t u = 0; u < token.length;) {
                std::size_t units = 0;
                CodePointAt(text, token.start + u, units);
                const bool last = u + units >= token.length;
                chars.push_back({static_cast<std::uint32_t>(token.start + u), static_cast<std::uint8_t>(units), u == 0,
                                 last, m_dictionary->KeepsOwnTone(token.word, u), syllables[u]});
                u += units;
            }
            continue;
        }
        // A character that is a word by itself, or that no word holds.
        for (std::size_t u = 0; u < token.length;) {
            std::size_t units = 0;
            const char32_t c = CodePointAt(text, token.start + u, units);
            const RuleContext context = contextOf(k);
            // The sources are asked from the most specific to the most general, each only when
            // those before it gave nothing: transliteration, surname, context rules, then the
            // dictionary. If all fail, the character is still appended, with kNoSyllable.
            SyllableId syllable = foreign[k] ? m_foreignNames.Reading(c) : kNoSyllable;
            if (syllable == kNoSyllable)
                syllable = m_surnames.Reading(c, {context.previous, context.next,
                                                  k + 1 < tokens.size() ? senseOf(k + 1) : Dictionary::Sense::Unknown});
            if (syllable == kNoSyllable)
                syllable = m_rules.Apply(c, context);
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
    DoubledGivenNames(text, runStart, chars);
    NeutralTonesBySyllable(text, runStart, chars);
}

// Looks for a family name standing as its own word, followed by a two-character word of one
// character doubled. Where the dictionary has 星星 as xing1 xing5, the second syllable after 张
// becomes xing1 again. Kinship terms are left out, because 妈妈 keeps its neutral tone after a
// family name.
void HanReader::DoubledGivenNames(std::u16string_view text, std::size_t from, std::vector<ReadChar>& chars) const
{
    for (std::size_t k = from; k + 2 < chars.size(); ++k) {
        const ReadChar& family = chars[k];
        ReadChar& first = chars[k + 1];
        ReadChar& second = chars[k + 2];
        const bool adjacent = family.start + family.units == first.start && first.start + first.units == second.start;
        if (!adjacent || !family.wordStart || !family.wordEnd || !first.wordStart || first.wordEnd || !second.wordEnd ||
            first.units != 1 || second.units != 1 || text[first.start] != text[second.start] ||
            kKinship.find(text[first.start]) != std::u16string_view::npos || !m_surnames.IsFamilyName(text[family.start]))
            continue;
        const std::string_view syllable = m_dictionary->Syllable(first.syllable);
        if (first.syllable != kNoSyllable && !syllable.ends_with('5'))
            second.syllable = first.syllable;  // 张星星 Zhāng Xīngxīng, not xīngxing
    }
}

void HanReader::NeutralTonesBySyllable(std::u16string_view text, std::size_t from, std::vector<ReadChar>& chars) const
{
    auto neutral = [&](ReadChar& read) {
        const std::string_view syllable = m_dictionary->Syllable(read.syllable);
        // Swaps the tone digit at the end for 5, as in ge4 to ge5. If the dictionary has no such
        // syllable, the reading stays as it was.
        const SyllableId id = m_dictionary->FindSyllable(std::string(syllable.substr(0, syllable.size() - 1)) + "5");
        if (id != kNoSyllable)
            read.syllable = id;
    };
    auto adjacent = [&](std::size_t k) { return chars[k].start + chars[k].units == chars[k + 1].start; };
    // 妈妈, 哥哥, 舅舅: the second of a doubled kinship term has the neutral
    // tone, in a word of the dictionary or not.
    // 个 as a measure word, after a number or a word such as 这, 几 (三个人,
    // 几个), or for 一个 after 是 and 有 (是个好人): in a word of the
    // dictionary or not.
    constexpr std::u16string_view kCounting = u"〇零一二三四五六七八九十百千万两几这那哪每各某半是有";
    for (std::size_t k = from; k + 1 < chars.size(); ++k) {
        // An entry without a syllable must be skipped here, as neutral cuts the last character off
        // the syllable's text.
        if (!adjacent(k) || chars[k + 1].syllable == kNoSyllable)
            continue;
        const char16_t c = text[chars[k].start];
        const char16_t next = text[chars[k + 1].start];
        if (next == u'个' && kCounting.find(c) != std::u16string_view::npos) {
            neutral(chars[k + 1]);
        } else if (next == c && kKinship.find(c) != std::u16string_view::npos &&
                   !(k > from && text[chars[k - 1].start] == c)) {
            // Only the second character of a row changes: the step below passes over the pair, and
            // the look back at chars[k - 1] keeps a longer row from starting another. Four 妈 in a
            // row get ma5 on the second alone.
            neutral(chars[k + 1]);
            ++k;
        }
    }
}
}  // namespace reading
