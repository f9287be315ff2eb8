/*
 * Turns the bytes of a user's dictionary file into entries and a list of problems.
 * ReadUserDictionaryFile fetches the bytes under a size limit, and the caller hands them on to
 * ParseUserDictionary, which goes through them line by line. In each line the comment is cut
 * first, then an equals sign or its absence decides between a replacement text and a pinyin
 * reading. A line gives one entry, one problem or nothing, so a bad line does not stop those after
 * it.
 */
#include "reading/userdict/UserDictionaryFile.h"

#include "platform/base/BlankText.h"
#include "platform/base/Utf.h"
#include "platform/base/WholeFile.h"
#include "reading/HanText.h"

#include <algorithm>
#include <cerrno>

namespace reading {

namespace {

// The line without its comment: '#' at its start or after a space (C# stays
// a word).
std::u16string_view WithoutComment(std::u16string_view line)
{
    // The test for position 0 comes first and keeps line[i - 1] in range. "NASA = C# # note" is
    // cut at the second sign, since the first follows a letter.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == u'#' && (i == 0 || IsBlankSpace(line[i - 1])))
            return line.substr(0, i);
    return line;
}

// The syllables as written, in UTF-8: split at spaces and apostrophes, and
// after each tone number inside a run (yue4yi4).
void WrittenSyllables(std::u16string_view reading, std::vector<std::string>& syllables)
{
    // The caller passes the same vector for each line, so the syllables of the line before must
    // go.
    syllables.clear();
    std::string current;
    auto end = [&] {
        // An empty run is dropped, so several spaces in a row, or a space after a tone number that
        // already closed its syllable, add nothing.
        if (!current.empty())
            syllables.push_back(current);
        current.clear();
    };
    for (std::size_t i = 0; i < reading.size(); ++i) {
        const char16_t c = reading[i];
        if (IsBlankSpace(c) || c == u'\'') {
            end();
            continue;
        }
        if (c < 0x80) {
            current += static_cast<char>(c);
        } else {
            // A character beyond ASCII is converted whole, because half of a surrogate pair has no
            // UTF-8 form. The loop adds one unit itself, hence units - 1.
            std::size_t units = 0;
            CodePointAt(reading, i, units);
            current += Utf16ToUtf8(reading.substr(i, units));
            i += units - 1;
        }
        const bool digit = c >= u'0' && c <= u'9';
        // A run closes only after its last digit: yue4yi4 gives yue4 and yi4, while yue45 stays in
        // one piece and is later reported as a tone out of range.
        const bool nextDigit = i + 1 < reading.size() && reading[i + 1] >= u'0' && reading[i + 1] <= u'9';
        if (digit && !nextDigit)
            end();
    }
    end();
}

std::size_t CodePoints(std::u16string_view text, bool& allHan)
{
    // Counts code points, not UTF-16 units, so a character written as a surrogate pair needs one
    // syllable. CodePointAt must stay on the left of &&: it sets the step of the loop and has to
    // run even after allHan became false.
    std::size_t count = 0;
    allHan = true;
    for (std::size_t i = 0, units = 0; i < text.size(); i += units, ++count)
        allHan = IsHan(CodePointAt(text, i, units)) && allHan;
    return count;
}

}  // namespace

UserDictionaryText ParseUserDictionary(std::string_view content, const WrittenPinyin& pinyin)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    UserDictionaryText parsed;
    // An entry a line, nearly: room for them all at once.
    parsed.entries.reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
    std::u16string line;
    std::vector<std::string> written;
    std::size_t number = 0;
    while (!content.empty()) {
        // Counted before anything can skip the line, so that blank and bad lines keep the reported
        // numbers true to the file.
        ++number;
        const std::size_t newline = content.find('\n');
        const std::string_view bytes = content.substr(0, newline);
        // A last line without a newline takes all that is left; a newline at the very end starts
        // no further line.
        content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
        // The reference points into parsed.problems and holds only until the next problem is
        // added, so details are filled in at once.
        auto problem = [&](UserDictionaryProblem::Kind kind) -> UserDictionaryProblem& {
            parsed.problems.push_back({number, kind, {}, 0, 0});
            return parsed.problems.back();
        };
        // Checked on the bytes, before the line is converted.
        if (bytes.size() > kLongestUserDictionaryLine) {
            problem(UserDictionaryProblem::Kind::LineTooLong);
            continue;
        }
        if (!Utf8ToUtf16(bytes, line)) {
            problem(UserDictionaryProblem::Kind::InvalidUtf8);
            continue;
        }
        const std::u16string_view entry = TrimmedOfBlank(WithoutComment(line));
        if (entry.empty())
            continue;

        // The first sign divides the line, so "A = B = C" reads A as "B = C". Both signs are a
        // single UTF-16 unit, which makes sign + 1 the start of the text.
        const std::size_t sign = entry.find_first_of(u"=＝");
        if (sign != std::u16string_view::npos) {
            const std::u16string_view word = TrimmedOfBlank(entry.substr(0, sign));
            const std::u16string_view replacement = TrimmedOfBlank(entry.substr(sign + 1));
            if (word.empty())
                problem(UserDictionaryProblem::Kind::NoWord);
            else if (replacement.empty())
                problem(UserDictionaryProblem::Kind::NoReading);
            else
                parsed.entries.push_back({std::u16string(word), Utf16ToUtf8(replacement), false});
            continue;
        }

        std::size_t wordEnd = 0;
        while (wordEnd < entry.size() && !IsBlankSpace(entry[wordEnd]))
            ++wordEnd;
        const std::u16string_view word = entry.substr(0, wordEnd);
        WrittenSyllables(entry.substr(wordEnd), written);
        bool allHan = false;
        const std::size_t characters = CodePoints(word, allHan);
        // This test comes before the one for Chinese characters: "NASA" alone lacks a reading,
        // while "NASA na1" has one that cannot apply.
        if (written.empty()) {
            problem(UserDictionaryProblem::Kind::NoReading);
            continue;
        }
        if (!allHan) {
            problem(UserDictionaryProblem::Kind::NotChinese);
            continue;
        }
        if (written.size() != characters) {
            UserDictionaryProblem& wrong = problem(UserDictionaryProblem::Kind::SyllableCount);
            wrong.syllables = written.size();
            wrong.characters = characters;
            continue;
        }
        UserEntry reading{std::u16string(word), {}, true};
        bool usable = true;
        // The first syllable that cannot be read ends the line, and the entry built so far is
        // discarded.
        for (const std::string& syllable : written) {
            const WrittenSyllable read = pinyin.Read(syllable);
            if (read.problem != WrittenSyllable::Problem::None) {
                problem(read.problem == WrittenSyllable::Problem::ToneOutOfRange
                            ? UserDictionaryProblem::Kind::ToneOutOfRange
                            : UserDictionaryProblem::Kind::NotMandarin)
                    .syllable = syllable;
                usable = false;
                break;
            }
            // Syllables are joined by single spaces however they were written: yue4yi4 and yuè yì
            // both become "yue4 yi4".
            if (!reading.text.empty())
                reading.text += ' ';
            reading.text += read.toned;
        }
        if (usable)
            parsed.entries.push_back(std::move(reading));
    }
    // Many comments or bad lines leave much room unused.
    if (parsed.entries.capacity() > parsed.entries.size() + parsed.entries.size() / 4 + 16)
        parsed.entries.shrink_to_fit();
    return parsed;
}

UserDictionaryFileError ReadUserDictionaryFile(const std::string& path, std::string& content)
{
    const WholeFile file = ReadWholeFile(path, kLargestUserDictionary, content);
    switch (file.problem) {
    case WholeFileProblem::None: return {};
    case WholeFileProblem::NotRegular: return {UserDictionaryFileError::Kind::NotAFile, 0};
    case WholeFileProblem::TooLarge: return {UserDictionaryFileError::Kind::TooLarge, 0};
    // Both leave the switch, and the system's error number decides below.
    case WholeFileProblem::CannotRead:
    case WholeFileProblem::Interrupted: break;
    }
    // Kept apart from other failures because Refresh passes over a file that does not exist unless
    // it was required.
    if (file.error == ENOENT)
        return {UserDictionaryFileError::Kind::NotFound, ENOENT};
    if (file.error == EISDIR)
        return {UserDictionaryFileError::Kind::NotAFile, 0};
    return {UserDictionaryFileError::Kind::Unreadable, file.error};
}

}  // namespace reading
