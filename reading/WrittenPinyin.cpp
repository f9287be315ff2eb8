/*
 * Turns one syllable of pinyin, in the forms a user may write, into ASCII letters, with v for ü,
 * and a tone digit from 1 to 5. Read tries the plain numbered form first and leaves the rest to a
 * slower pass over UTF-16 units, which gathers letters, tone mark and trailing digits separately
 * and reconciles them at the end. Both ways check the letters against the same set of toneless
 * syllables, filled by the constructor; while that set is empty, any letters pass.
 */
#include "reading/WrittenPinyin.h"

#include "platform/base/Utf.h"

namespace reading {

namespace {

struct MarkedVowel {
    char32_t written;
    char letter;  // 'v' for ü
    int tone;     // 0: none (ü alone)
};

// Tone marks on vowels, small and capital, and on the syllabic n and m of
// interjections (嗯 ńg, 呣 ḿ).
constexpr MarkedVowel kMarkedVowels[] = {
    {U'ā', 'a', 1}, {U'á', 'a', 2}, {U'ǎ', 'a', 3}, {U'à', 'a', 4},
    {U'Ā', 'a', 1}, {U'Á', 'a', 2}, {U'Ǎ', 'a', 3}, {U'À', 'a', 4},
    {U'ē', 'e', 1}, {U'é', 'e', 2}, {U'ě', 'e', 3}, {U'è', 'e', 4},
    {U'Ē', 'e', 1}, {U'É', 'e', 2}, {U'Ě', 'e', 3}, {U'È', 'e', 4},
    {U'ī', 'i', 1}, {U'í', 'i', 2}, {U'ǐ', 'i', 3}, {U'ì', 'i', 4},
    {U'Ī', 'i', 1}, {U'Í', 'i', 2}, {U'Ǐ', 'i', 3}, {U'Ì', 'i', 4},
    {U'ō', 'o', 1}, {U'ó', 'o', 2}, {U'ǒ', 'o', 3}, {U'ò', 'o', 4},
    {U'Ō', 'o', 1}, {U'Ó', 'o', 2}, {U'Ǒ', 'o', 3}, {U'Ò', 'o', 4},
    {U'ū', 'u', 1}, {U'ú', 'u', 2}, {U'ǔ', 'u', 3}, {U'ù', 'u', 4},
    {U'Ū', 'u', 1}, {U'Ú', 'u', 2}, {U'Ǔ', 'u', 3}, {U'Ù', 'u', 4},
    {U'ǖ', 'v', 1}, {U'ǘ', 'v', 2}, {U'ǚ', 'v', 3}, {U'ǜ', 'v', 4},
    {U'Ǖ', 'v', 1}, {U'Ǘ', 'v', 2}, {U'Ǚ', 'v', 3}, {U'Ǜ', 'v', 4},
    {U'ü', 'v', 0}, {U'Ü', 'v', 0},
    {U'ń', 'n', 2}, {U'ň', 'n', 3}, {U'ǹ', 'n', 4}, {U'ḿ', 'm', 2},
};

// Combining marks after a plain letter: macron, acute, caron, grave, and
// the diaeresis of ü.
int CombiningTone(char32_t c)
{
    // The diaeresis, U+0308, gets -1 as well: it changes the letter and not the tone, so Read
    // handles it in a branch of its own.
    switch (c) {
    case 0x0304: return 1;
    case 0x0301: return 2;
    case 0x030C: return 3;
    case 0x0300: return 4;
    default: return -1;
    }
}

}  // namespace

bool WrittenPinyin::IsMarkedLetter(char32_t c)
{
    // Spares other characters the table search; an entry added to the table outside these bounds
    // would need them widened.
    if (c < 0xC0 || c > 0x1E3F)
        return false;  // the marked letters of pinyin lie between À and ḿ
    for (const MarkedVowel& marked : kMarkedVowels)
        if (marked.written == c)
            return true;
    return false;
}

WrittenPinyin::WrittenPinyin(const Dictionary& dictionary)
{
    for (std::size_t id = 0; id < dictionary.SyllableCount(); ++id) {
        std::string_view toned = dictionary.Syllable(static_cast<SyllableId>(id));
        // With the tone stripped, yue4 and yue1 both leave yue, so a syllable is accepted even in
        // a tone the dictionary does not list.
        while (!toned.empty() && toned.back() >= '0' && toned.back() <= '9')
            toned.remove_suffix(1);
        if (!toned.empty())
            m_toneless.emplace(toned);
    }
}

WrittenSyllable WrittenPinyin::Read(std::string_view written) const
{
    const WrittenSyllable notMandarin{WrittenSyllable::Problem::NotMandarin, {}};
    // Most syllables are written in ASCII with a tone number: read at once.
    if (written.size() >= 2 && written.size() < 8 && written.back() >= '1' && written.back() <= '5') {
        // The size limit admits zhuang4, seven bytes. Tone digits 0 and 6 to 9 are left to the
        // pass below, which reports them as ToneOutOfRange.
        std::string toned(written);
        bool plain = true;
        for (std::size_t i = 0; i + 1 < toned.size() && plain; ++i) {
            char& c = toned[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c | 0x20);
            // A colon, a byte of ü or a second digit ends the loop; the half-lowered copy is
            // dropped and the pass below starts again from the input.
            plain = c >= 'a' && c <= 'z';
        }
        if (plain) {
            const std::string_view toneless = std::string_view(toned).substr(0, toned.size() - 1);
            // The view points into toned, so the lookup must come before toned is moved out.
            if (!m_toneless.empty() && !m_toneless.contains(std::string(toneless)))
                return notMandarin;
            return {WrittenSyllable::Problem::None, std::move(toned)};
        }
    }
    std::u16string units;
    if (!Utf8ToUtf16(written, units))
        return notMandarin;
    std::string letters;
    int markedTone = 0;
    std::string digits;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (!digits.empty() && !(c >= u'0' && c <= u'9'))
            return notMandarin;  // a number inside the letters
        // Digits are gathered whole, so that yue12 is reported below as a tone out of range and
        // not as a bad syllable.
        if (c >= u'0' && c <= u'9') {
            digits += static_cast<char>(c);
        } else if (c < 0x80 && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            letters += static_cast<char>(c | 0x20);
        } else if (c == u':' && !letters.empty() && letters.back() == 'u') {
            letters.back() = 'v';  // lu:4
        } else if (const int tone = CombiningTone(c); tone > 0 && !letters.empty()) {
            if (markedTone != 0)
                return notMandarin;
            markedTone = tone;
        } else if (c == 0x0308 && !letters.empty() && letters.back() == 'u') {
            // Works before or after the tone mark: u, U+0308, U+030C and u, U+030C, U+0308 both
            // give v in tone 3.
            letters.back() = 'v';
        } else {
            const MarkedVowel* vowel = nullptr;
            for (const MarkedVowel& v : kMarkedVowels)
                if (v.written == c)
                    vowel = &v;
            // A bare ü has tone 0 and so may stand beside a tone mark; a second toned letter is
            // refused.
            if (!vowel || (vowel->tone != 0 && markedTone != 0))
                return notMandarin;
            letters += vowel->letter;
            if (vowel->tone != 0)
                markedTone = vowel->tone;
        }
    }
    if (letters.empty())
        return notMandarin;
    int tone = markedTone != 0 ? markedTone : 5;
    if (!digits.empty()) {
        if (digits.size() > 1 || digits[0] < '1' || digits[0] > '5')
            return {WrittenSyllable::Problem::ToneOutOfRange, {}};
        const int numbered = digits[0] - '0';
        // A mark and a number may appear together if they agree: yuè4 gives yue4, yuè3 is refused.
        if (markedTone != 0 && markedTone != numbered)
            return notMandarin;
        tone = numbered;
    }
    if (!m_toneless.empty() && !m_toneless.contains(letters))
        return notMandarin;
    return {WrittenSyllable::Problem::None, letters + static_cast<char>('0' + tone)};
}

}  // namespace reading
