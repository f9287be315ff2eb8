/*
 * Gathers the user's dictionaries for one text and reports what is wrong with them.
 * CommandDictionaries::For builds the list of files, has m_files refresh them, then goes through
 * the reports: a file that failed gets one message, a file that was read gets one for each bad
 * line. The two text functions only word the problems. The result comes back in two parts, the
 * words and whether the command may go on.
 */
#include "cli/UserDictionaries.h"

#include "platform/base/PathText.h"

#include <cstring>

namespace cli {

namespace {

std::string ProblemText(const reading::UserDictionaryProblem& problem)
{
    using Kind = reading::UserDictionaryProblem::Kind;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind without a text; the empty return below serves values outside the enum.
    switch (problem.kind) {
    case Kind::InvalidUtf8: return "not valid UTF-8";
    case Kind::LineTooLong:
        return "longer than " + std::to_string(reading::kLongestUserDictionaryLine) + " bytes";
    case Kind::NoWord: return "no word before '='";
    case Kind::NoReading: return "no reading after the word: give its pinyin (乐毅 yue4 yi4) or '= TEXT'";
    case Kind::NotChinese: return "pinyin is for words of Chinese characters; write 'WORD = TEXT' for others";
    // Each number picks its own singular or plural: 1 and 2 give "1 syllable for 2 characters".
    case Kind::SyllableCount:
        return std::to_string(problem.syllables) + (problem.syllables == 1 ? " syllable" : " syllables") +
               " for " + std::to_string(problem.characters) + (problem.characters == 1 ? " character" : " characters") +
               "; give one syllable for each character";
    case Kind::NotMandarin: return "'" + problem.syllable + "' is not a Mandarin syllable";
    case Kind::ToneOutOfRange: return "the tone of '" + problem.syllable + "' is not 1 to 5 (5: neutral)";
    }
    return {};
}

std::string FileErrorText(const reading::UserDictionaryFileError& error)
{
    using Kind = reading::UserDictionaryFileError::Kind;
    switch (error.kind) {
    case Kind::None: return {};
    case Kind::NotFound:
    // Both kinds share one text, and the system's error string tells them apart.
    case Kind::Unreadable: return std::string("cannot read the dictionary: ") + std::strerror(error.systemError);
    case Kind::NotAFile: return "not a regular file";
    case Kind::TooLarge:
        // Shown in whole megabytes, rounded down.
        return "larger than " + std::to_string(reading::kLargestUserDictionary / (1024 * 1024)) + " MB";
    }
    return {};
}

}  // namespace

CommandDictionaries::CommandDictionaries(UserDictionaryOptions options,
                                         std::shared_ptr<const reading::Dictionary> dictionary)
    : m_options(std::move(options)), m_files(std::move(dictionary))
{
}

bool CommandDictionaries::For(const std::string& textPath, std::ostream& messages,
                              std::shared_ptr<const reading::UserDictionary>& words)
{
    words = nullptr;
    // Returns before any file is looked up: null words with true mean that the command goes on
    // without user readings.
    if (m_options.none)
        return true;
    std::vector<reading::UserDictionaryFileWanted> wanted = reading::UserDictionaryFilesFor(textPath);
    // Named files are added after those found by their place, because later ones win.
    for (const std::string& file : m_options.files)
        wanted.push_back({file, true});
    const reading::UserDictionaryFiles::Refreshed refreshed = m_files.Refresh(wanted);
    bool namedFileRead = true;
    for (const reading::UserDictionaryFileReport& report : refreshed.reports) {
        const std::string path = PathForDisplay(report.path);
        if (report.error) {
            // A file found by its place is passed over; one the user named
            // is wanted, so nothing goes on without it.
            bool named = false;
            // Matched by the exact text of the path, as the report gives it and as the user typed
            // it.
            for (const std::string& file : m_options.files)
                named = named || file == report.path;
            // One named file that failed makes the result false for good, but the loop goes on so
            // that the other files' problems are told in the same run.
            namedFileRead = namedFileRead && !named;
            messages << "tembrix-cli: " << path << ": " << FileErrorText(report.error)
                     << (named ? "; stopping, as a dictionary named with --dictionary must be readable"
                               : "; the dictionary is not used")
                     << ".\n";
            continue;
        }
        // Bad lines are only reported; they do not change the return value.
        for (const reading::UserDictionaryProblem& problem : report.problems)
            messages << path << ':' << problem.line << ": " << ProblemText(problem) << '\n';
    }
    // Set even when the result is false, so a caller has to test the result before using the
    // words.
    words = refreshed.dictionary;
    return namedFileRead;
}

}  // namespace cli
