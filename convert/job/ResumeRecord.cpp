#include "convert/job/ResumeRecord.h"

#include "convert/job/SmallFile.h"
#include "platform/base/PathText.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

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

std::string Unescaped(const std::string& value)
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

}  // namespace

std::u16string ResumeRecordPath(const std::u16string& folder)
{
    return folder + u"/.tembrix-resume";
}

engine::Result<ResumeRecord> ReadResumeRecord(const std::u16string& folder)
{
    const std::string path = PathFromUtf16(ResumeRecordPath(folder));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return engine::Error::FromErrno(errno, path);
    const engine::Error damaged{engine::Failure::Failed, 0, path, "not a record of a conversion"};
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine)
        return damaged;
    ResumeRecord record;
    while (std::getline(in, line)) {
        if (line.starts_with("setting ")) {
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos)
                return damaged;
            record.settings.emplace_back(line.substr(8, equals - 8), Unescaped(line.substr(equals + 1)));
        } else if (line.starts_with("done ")) {
            std::istringstream fields(line.substr(5));
            FinishedFile file;
            std::string name;
            if (!(fields >> file.number >> file.bytes >> file.seconds) || fields.get() != ' ' ||
                !std::getline(fields, name) || file.number < 1)
                return damaged;
            file.fileName = PathToUtf16(Unescaped(name));
            record.finished.push_back(std::move(file));
        } else if (!line.empty()) {
            return damaged;
        }
    }
    return record;
}

engine::Result<> WriteResumeRecord(const std::u16string& folder, const ResumeRecord& record)
{
    std::ostringstream text;
    text << kFirstLine << '\n';
    for (const auto& [name, value] : record.settings)
        text << "setting " << name << '=' << Escaped(value) << '\n';
    for (const FinishedFile& file : record.finished) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", file.seconds);
        text << "done " << file.number << ' ' << file.bytes << ' ' << seconds << ' '
             << Escaped(PathFromUtf16(file.fileName)) << '\n';
    }
    return WriteSmallFile(ResumeRecordPath(folder), text.str(), true);
}

std::vector<std::string> DifferingSettings(const RunSettings& earlier, const RunSettings& now)
{
    std::vector<std::string> differing;
    for (const auto& [name, value] : now) {
        bool same = false;
        for (const auto& [earlierName, earlierValue] : earlier)
            if (earlierName == name)
                same = earlierValue == value;
        if (!same)
            differing.push_back(name);
    }
    return differing;
}
