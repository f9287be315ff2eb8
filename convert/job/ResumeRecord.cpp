/*
 * Turns the state of a conversion into a small line-based text and back, and keeps that text in
 * the folder of the files. Writing goes from ResumeRecordText through Escaped into WriteSmallFile;
 * reading goes from ReadResumeRecord, which checks and limits the file, to ParseResumeRecord,
 * which takes a record whole or refuses it. The writer and the parser must agree on the first
 * line, the prefixes, the order of fields and the escapes, so a change to one needs the same
 * change to the other.
 */
#include "convert/job/ResumeRecord.h"

#include "convert/job/SmallFile.h"
#include "platform/base/PathText.h"
#include "platform/base/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kFirstLine = "tembrix-resume 1";

// Values stay on their line: line breaks and backslashes are escaped.
std::string Escaped(const std::string& value)
{
    std::string out;
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes Escaped: a backslash followed by n or r gives the line break, and before another
// character it gives that character. A lone backslash at the end is kept.
std::string Unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// A whole number or seconds that is all of `field`.
template <typename T>
bool ParsedField(std::string_view field, T& value)
{
    // from_chars skips no spaces and takes no plus sign, so an empty field, "+5" and "5x" all
    // fail. For a double it does take "inf" and "nan", which the caller has to refuse.
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    return error == std::errc() && stop == end;
}

// The next field of `line` up to a space, which is taken off with it.
std::string_view NextField(std::string_view& line)
{
    // Without a space the rest of the line is the field, and the line is left empty.
    const std::size_t space = std::min(line.find(' '), line.size());
    const std::string_view field = line.substr(0, space);
    line.remove_prefix(std::min(space + 1, line.size()));
    return field;
}

// "done <number> <bytes> <seconds> <file name>", after "done ".
std::optional<FinishedFile> ParsedFinishedFile(std::string_view line)
{
    FinishedFile file;
    // The three are taken in this order, left to right. What remains is the name, which may hold
    // spaces: "3 4096 1.500 a b.wav" leaves "a b.wav".
    const std::string_view number = NextField(line), bytes = NextField(line), seconds = NextField(line);
    // Sizes as the system gives them (off_t), seconds as a file can last.
    if (!ParsedField(number, file.number) || file.number < 1 || !ParsedField(bytes, file.bytes) ||
        file.bytes > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) ||
        !ParsedField(seconds, file.seconds) || !std::isfinite(file.seconds) || file.seconds < 0 ||
        file.seconds > kLongestFileSeconds || line.empty())
        return std::nullopt;
    file.fileName = PathToUtf16(Unescaped(line));
    return file;
}

}  // namespace

std::u16string ResumeRecordPath(const std::u16string& folder)
{
    return folder + u"/.tembrix-resume";
}

std::u16string ResumeRecordTemporaryPath(const std::u16string& folder)
{
    return TemporaryPathOf(ResumeRecordPath(folder));
}

engine::Result<ResumeRecord> ParseResumeRecord(std::string_view text)
{
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd == std::string_view::npos || text.substr(0, firstEnd) != kFirstLine)
        return engine::Error{engine::Failure::Failed, 0, {}, "it is not a record of a conversion"};
    ResumeRecord record;
    int lineNumber = 1;
    // A record of the first line alone is valid and gives no settings and no files.
    for (std::size_t at = firstEnd + 1; at < text.size();) {
        ++lineNumber;
        const engine::Error damaged{engine::Failure::Failed, 0, {},
                                    "the record is damaged (line " + std::to_string(lineNumber) + ")"};
        // Each line ends in a line break: a record without one at its end was cut off.
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            return damaged;
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("setting ")) {
            // The first equals sign ends the name, so a value may hold more of them. In "setting
            // rate=5" it is at 12, and the name is the 4 characters from 8.
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos)
                return damaged;
            record.settings.emplace_back(std::string(line.substr(8, equals - 8)), Unescaped(line.substr(equals + 1)));
        } else if (line.starts_with("done ")) {
            std::optional<FinishedFile> file = ParsedFinishedFile(line.substr(5));
            if (!file)
                return damaged;
            record.finished.push_back(std::move(*file));
        } else if (!line.empty()) {
            return damaged;
        }
    }
    return record;
}

engine::Result<ResumeRecord> ReadResumeRecord(const std::u16string& folder)
{
    const std::string path = PathFromUtf16(ResumeRecordPath(folder));
    const engine::Error notRegular{engine::Failure::NotRegularFile, 0, path, {}};
    // Only a regular file of the folder is opened: a link is not followed,
    // and nothing that could wait (a pipe) or never end (a device) is read.
    // The open does not wait either, and the file is checked once open.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return engine::Error::FromErrno(errno, path);
    if (!S_ISREG(info.st_mode))
        return notRegular;
    // The name may have come to stand for something else since lstat: O_NOFOLLOW then fails on a
    // link with ELOOP, and a socket gives ENXIO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP || errno == ENXIO ? notRegular : engine::Error::FromErrno(errno, path);
    std::string text;
    int error = 0;
    // Stays CannotRead if fstat fails, so that the switch below reports its errno. The size limit
    // is also passed to ReadToEnd, because the file can grow after it is measured.
    WholeFileProblem problem = WholeFileProblem::CannotRead;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        problem = WholeFileProblem::NotRegular;
    else if (static_cast<std::uint64_t>(info.st_size) > kLargestRecordBytes)
        problem = WholeFileProblem::TooLarge;
    else
        problem = ReadToEnd(fd, kLargestRecordBytes, text, error, nullptr);
    ::close(fd);
    switch (problem) {
    case WholeFileProblem::None: break;
    case WholeFileProblem::NotRegular: return notRegular;
    case WholeFileProblem::TooLarge:
        return engine::Error{engine::Failure::Failed, 0, path, "it is larger than a record of a conversion can be"};
    default: return engine::Error::FromErrno(error, path);
    }
    // The parser knows only the text, so its error is given the path here.
    engine::Result<ResumeRecord> record = ParseResumeRecord(text);
    if (!record.Ok())
        return engine::Error{record.GetError().failure, 0, path, record.GetError().detail};
    return record;
}

std::string ResumeRecordText(const ResumeRecord& record)
{
    std::ostringstream text;
    text << kFirstLine << '\n';
    // Names are written unescaped, so they must hold no equals sign and no line break.
    for (const auto& [name, value] : record.settings)
        text << "setting " << name << '=' << Escaped(value) << '\n';
    // NaN is tested for first because clamp would let it through; a negative length becomes 0 and
    // an infinite one the upper bound.
    for (const FinishedFile& file : record.finished) {
        // Within the bounds a reader takes, which leave room for every digit.
        const double seconds = std::isnan(file.seconds) ? 0 : std::clamp(file.seconds, 0.0, kLongestFileSeconds);
        // The longest text is "1000000000.000", 14 characters and the terminator.
        char secondsText[32];
        std::snprintf(secondsText, sizeof secondsText, "%.3f", seconds);
        text << "done " << file.number << ' ' << file.bytes << ' ' << secondsText << ' '
             << Escaped(PathFromUtf16(file.fileName)) << '\n';
    }
    return text.str();
}

engine::Result<> WriteResumeRecord(const std::u16string& folder, const ResumeRecord& record)
{
    return WriteSmallFile(ResumeRecordPath(folder), ResumeRecordText(record), FilePlace::InFolder, true);
}

std::vector<std::string> DifferingSettings(const RunSettings& earlier, const RunSettings& now)
{
    std::vector<std::string> differing;
    // Values are compared as exact text, so "5" and "5.0" differ. The names come out in the order
    // of the present run.
    for (const auto& [name, value] : now) {
        // Stays false for a setting the earlier run did not have, which therefore counts as
        // differing.
        bool same = false;
        for (const auto& [earlierName, earlierValue] : earlier)
            if (earlierName == name)
                same = earlierValue == value;
        if (!same)
            differing.push_back(name);
    }
    return differing;
}
