#include "reading/Reader.h"

#include "platform/base/Utf.h"
#include "reading/HanText.h"
#include "reading/Normalizer.h"
#include "reading/TextWithUserWords.h"

#include <algorithm>

namespace reading {

namespace {

bool IsLatinLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// A letter of a Latin word, accented ones too (café, naïve).
bool IsWordLetter(char32_t c)
{
    return IsLatinLetter(c) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool IsAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// How a punctuation mark sounds in the pinyin the voice reads: the pause of a
// clause or a sentence, a space where it makes none, or nothing.
const char* PauseFor(char32_t c)
{
    switch (c) {
    case U'，': case U'、': case U',': case U'—': case U'（': case U'）': case U'(': case U')':
    case U'【': case U'】': case U'[': case U']':
        return ",";
    case U'。': case U'．': case U'.': case U'\n':
        return ".";
    // An ellipsis is the longest pause the voice makes inside a text.
    case U'…': case U'⋯':
        return "...";
    case U'！': case U'!': return "!";
    case U'？': case U'?': return "?";
    case U'；': case U';': return ";";
    case U'：': case U':': return ":";
    default: return nullptr;
    }
}

constexpr std::string_view kMarks = ",.!?;:";

int Strength(std::string_view mark)
{
    if (mark == "...")
        return 4;
    switch (mark.empty() ? ' ' : mark.back()) {
    case ',': return 1;
    case ';': case ':': return 2;
    default: return 3;
    }
}

// Builds the parts in order, merging what follows in the same language.
class PartsBuilder {
public:
    void Mandarin(std::string_view text, bool wordStart)
    {
        Append(SpokenPart::Language::Mandarin, text);
        m_parts.back().wordStarts.push_back(wordStart);
    }
    void English(std::string_view text) { Append(SpokenPart::Language::English, text); }

    // The suffix 儿 after a syllable (事儿, 那儿, 一点儿) makes it one
    // r-coloured syllable, written as pinyin writes it: shir4, nar4, dianr3.
    // False where no syllable of Mandarin ends what was said.
    bool Erhua()
    {
        if (m_parts.empty() || m_parts.back().language != SpokenPart::Language::Mandarin)
            return false;
        std::string& text = m_parts.back().text;
        const std::size_t start = text.rfind(' ', text.size() - 2) + 1;  // npos + 1 == 0
        const std::string_view syllable = std::string_view(text).substr(start, text.size() - 1 - start);
        const bool toned = syllable.size() >= 2 && syllable.back() >= '1' && syllable.back() <= '5' &&
                           std::all_of(syllable.begin(), syllable.end() - 1, [](char c) { return c >= 'a' && c <= 'z'; });
        const std::string_view letters = syllable.substr(0, syllable.size() - 1);
        if (!toned || letters == "er" || letters.ends_with('r'))
            return false;
        text.insert(text.size() - 2, 1, 'r');
        return true;
    }

    // A pause after what was said, in whichever part is open: of two marks
    // together the stronger one stays (a sentence's over a clause's, an
    // ellipsis over both), and none is doubled.
    void Pause(std::string_view mark)
    {
        if (m_parts.empty())
            return;
        std::string& text = m_parts.back().text;
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        std::size_t marks = text.size();
        while (marks > 0 && kMarks.find(text[marks - 1]) != std::string_view::npos)
            --marks;
        const std::string_view before = std::string_view(text).substr(marks);
        if (before.empty() || Strength(mark) > Strength(before))
            text.replace(marks, std::string::npos, mark);
        text += ' ';
    }

    std::vector<SpokenPart> Take()
    {
        for (SpokenPart& part : m_parts)
            while (!part.text.empty() && part.text.back() == ' ')
                part.text.pop_back();
        return std::move(m_parts);
    }

private:
    void Append(SpokenPart::Language language, std::string_view text)
    {
        if (m_parts.empty() || m_parts.back().language != language)
            m_parts.push_back({language, {}, {}});
        m_parts.back().text += text;
        m_parts.back().text += ' ';
    }

    std::vector<SpokenPart> m_parts;
};

// The syllables of the user's words with a reading, character by character,
// asked in the order of the text.
class FixedSyllables {
public:
    explicit FixedSyllables(std::span<const FixedReading> fixed) : m_fixed(fixed) {}

    // The syllable the user gave for the character at `pos`, or nothing.
    std::optional<std::string_view> At(std::size_t pos)
    {
        while (m_next < m_fixed.size() && m_fixed[m_next].start + m_fixed[m_next].length <= pos) {
            ++m_next;
            m_syllable = 0;
        }
        if (m_next == m_fixed.size() || pos < m_fixed[m_next].start)
            return std::nullopt;
        return m_fixed[m_next].entry->Syllable(m_syllable++);
    }

private:
    std::span<const FixedReading> m_fixed;
    std::size_t m_next = 0;
    std::size_t m_syllable = 0;
};

}  // namespace

Reader::Reader(std::shared_ptr<const Dictionary> dictionary)
    : m_han(dictionary), m_toneChanges(m_han.GetDictionary()), m_traditional(dictionary), m_pinyin(m_han.GetDictionary())
{
}

std::vector<std::string> Reader::PinyinTokens(std::u16string_view text, const UserDictionary* words) const
{
    const std::optional<std::u16string> simplified = m_traditional.ForReading(text);
    if (simplified)
        text = *simplified;
    thread_local std::vector<FixedReading> fixed;
    fixed.clear();
    if (words) {
        thread_local std::vector<UserMatch> matches;
        words->FindMatches(text, matches, true);
        for (const UserMatch& match : matches)
            fixed.push_back({match.start, match.length, match.entry});
    }
    thread_local std::vector<ReadChar> chars;
    chars.clear();
    m_han.Read(text, chars, fixed);
    FixedSyllables fixedSyllables(fixed);
    std::vector<std::string> tokens;
    std::size_t next = 0;  // the next read character
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 0;
        CodePointAt(text, i, units);
        if (next < chars.size() && chars[next].start == i) {
            const SyllableId s = chars[next++].syllable;
            if (const std::optional<std::string_view> own = fixedSyllables.At(i))
                tokens.emplace_back(*own);
            else
                tokens.emplace_back(s == kNoSyllable ? std::string_view("-") : m_han.GetDictionary().Syllable(s));
        } else {
            tokens.emplace_back("-");
        }
        i += units;
    }
    return tokens;
}

std::vector<SpokenPart> Reader::Speak(std::u16string_view original, const UserDictionary* words) const
{
    const std::optional<std::u16string> simplified = m_traditional.ForReading(original);
    thread_local std::vector<FixedReading> fixed;
    const std::u16string text = NormalizeWithUserWords(simplified ? *simplified : original, words, &fixed);
    thread_local std::vector<ReadChar> chars;
    chars.clear();
    m_han.Read(text, chars, fixed);
    m_toneChanges.Apply(text, chars);
    FixedSyllables fixedSyllables(fixed);

    PartsBuilder parts;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 0;
        const char32_t c = CodePointAt(text, i, units);
        if (next < chars.size() && chars[next].start == i) {
            const ReadChar& read = chars[next++];
            const std::optional<std::string_view> own = fixedSyllables.At(i);
            const std::string_view syllable =
                own ? *own : read.syllable != kNoSyllable ? m_han.GetDictionary().Syllable(read.syllable) : "";
            const bool afterSyllable = next >= 2 && chars[next - 2].start + chars[next - 2].units == i;
            if (c == U'儿' && syllable == "er5" && afterSyllable && parts.Erhua()) {
                i += units;
                continue;
            }
            if (own)
                parts.Mandarin(*own, read.wordStart);
            else if (read.syllable != kNoSyllable)
                parts.Mandarin(syllable, read.wordStart);
            else
                parts.Mandarin(Utf16ToUtf8(text.substr(i, units)), read.wordStart);  // the voice's own reading
            i += units;
            continue;
        }
        // A syllable of pinyin written with its tone mark (读qín嘛): a word of
        // letters with a marked one among them, said as written.
        if (IsLatinLetter(c) || WrittenPinyin::IsMarkedLetter(c)) {
            std::size_t end = i;
            bool marked = false;
            for (std::size_t u = 0; end < text.size(); end += u) {
                const char32_t letter = CodePointAt(text, end, u);
                const bool isMarked = WrittenPinyin::IsMarkedLetter(letter);
                if (!isMarked && !IsWordLetter(letter))
                    break;
                marked = marked || isMarked;
            }
            if (marked) {
                // Else it is a word of another language with its accents (café).
                const std::string word = Utf16ToUtf8(text.substr(i, end - i));
                const WrittenSyllable syllable = m_pinyin.Read(word);
                if (syllable.problem == WrittenSyllable::Problem::None &&
                    m_han.GetDictionary().FindSyllable(syllable.toned) != kNoSyllable)
                    parts.Mandarin(syllable.toned, true);
                else
                    parts.English(word);
                i = end;
                continue;
            }
        }
        if (IsWordLetter(c)) {
            // Latin words, with the spaces, apostrophes, hyphens, dots and
            // digits inside them (don't, e-mail, U.S., MP3), read in English.
            std::size_t end = i;
            for (;;) {
                while (end < text.size() && (IsWordLetter(text[end]) || IsAsciiDigit(text[end])))
                    ++end;
                const char16_t joint = end < text.size() ? text[end] : 0;
                if ((joint == u' ' || joint == u'\'' || joint == u'-' || joint == u'.') && end + 1 < text.size() &&
                    IsWordLetter(text[end + 1])) {
                    ++end;
                    continue;
                }
                break;
            }
            parts.English(Utf16ToUtf8(text.substr(i, end - i)));
            i = end;
            continue;
        }
        // Three full stops in a row are an ellipsis too.
        if (c == U'.' && i + 2 < text.size() && text[i + 1] == u'.' && text[i + 2] == u'.') {
            parts.Pause("...");
            i += 3;
            continue;
        }
        if (const char* pause = PauseFor(c))
            parts.Pause(pause);
        i += units;  // other symbols, spaces and marks are not read
    }
    return parts.Take();
}

}  // namespace reading
