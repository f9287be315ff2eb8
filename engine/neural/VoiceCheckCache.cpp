/*
 * Keeps voice check results in a map by folder path and stores them as lines of tab-separated
 * text. Read fills the map from the file, Keep changes it in memory only, and Write replaces the
 * whole file with it, so earlier records last only if they were read first. Each record carries
 * the key its voice had when it was kept; Find works the key out again and gives the check back
 * only when both agree. SortByCache puts folders into lists by what Find says of them.
 */
#include "engine/neural/VoiceCheckCache.h"

#include "engine/BuildIdentity.h"
#include "platform/base/Fingerprint.h"
#include "platform/base/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace engine::neural {

namespace {

// Read drops the whole file when its first line differs from this, so a change to the layout of
// the lines needs a new text here.
constexpr const char* kFirstLine = "tembrix voice checks 2";
constexpr const char* kUsable = "usable";
constexpr const char* kUnusable = "unusable";

// Fields are written without escaping: a tab inside one would shift those after it, and a line
// break would cut the record in two.
bool Writable(const std::string& field)
{
    return field.find_first_of("\t\r\n") == std::string::npos;
}

// Splits at every tab and keeps empty fields: "a<TAB><TAB>b" gives three. A usable voice with no
// unmapped syllables depends on this, as its line ends in a tab and must still count six fields.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

}  // namespace

std::string VoiceCheckCachePath()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path folder;
    // A relative XDG_CACHE_HOME is passed over as if it were unset, and HOME decides.
    if (cache && std::filesystem::path(cache).is_absolute())
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".cache";
    else
        return {};
    return (folder / "tembrix" / "voice-checks.txt").lexically_normal().string();
}

std::string VoiceCheckKey(const VoiceFolder& voice)
{
    Fingerprint key;
    const std::string identity = BuildIdentity();
    // The extra byte is the string's closing zero, which marks where it ends: without it "ab" then
    // "c" would add the same bytes as "a" then "bc".
    key.Add(identity.data(), identity.size() + 1);
    for (const VoiceFile& file : voice.files) {
        const std::string name = file.path.substr(file.path.find_last_of('/') + 1);
        key.Add(name.data(), name.size() + 1);
        key.Add(&file.size, sizeof file.size);
        key.Add(&file.modified, sizeof file.modified);
    }
    return key.Text();
}

VoiceCheckCache VoiceCheckCache::Read(const std::string& path)
{
    VoiceCheckCache cache;
    std::string bytes;
    if (path.empty() || ReadWholeFile(path, kVoiceCheckCacheLimit, bytes).problem != WholeFileProblem::None)
        return cache;
    std::size_t start = 0;
    bool first = true;
    while (start < bytes.size()) {
        // A last line without a line break ends at the end of the bytes; start then lies past them
        // and the loop stops.
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line != kFirstLine)
                return cache;  // another version's file: everything is checked again
            first = false;
            continue;
        }
        const std::vector<std::string> fields = Fields(line);
        Record record;
        if (fields.size() == 6 && fields[2] == kUsable) {
            record.check.usable = true;
            // Put back into the worker's own report form, so one parser serves both: 16000, 174
            // and "hm1 hm2" become the lines "sample-rate 16000", "speakers 174" and "unmapped hm1
            // hm2". A rate that is no number stays 0.
            record.check.report = ParseVoiceReport("sample-rate " + fields[3] + "\nspeakers " + fields[4] +
                                                   "\nunmapped " + fields[5] + "\n");
        } else if (fields.size() == 5 && fields[2] == kUnusable) {
            record.check.end = WorkerEndOf(Error{Failure::WorkerFailed, 0, {}, fields[3]});
            record.check.reason = fields[4];
        } else {
            continue;
        }
        record.key = fields[1];
        cache.m_records[fields[0]] = std::move(record);
    }
    return cache;
}

std::optional<VoiceCheck> VoiceCheckCache::Find(const VoiceFolder& voice) const
{
    // The key comes from the sizes and times already in `voice`, not from the disk, so a change is
    // noticed only if the folder was looked through after it.
    const auto found = m_records.find(voice.path);
    if (found == m_records.end() || found->second.key != VoiceCheckKey(voice))
        return std::nullopt;
    return found->second.check;
}

void VoiceCheckCache::Keep(const VoiceFolder& voice, const VoiceCheck& check)
{
    if (!check.usable && check.end.how == WorkerEnd::How::Unknown)
        return;
    m_records[voice.path] = {VoiceCheckKey(voice), check};
}

bool VoiceCheckCache::Write(const std::string& path, int& error) const
{
    std::string text = std::string(kFirstLine) + "\n";
    for (const auto& [folder, record] : m_records) {
        if (!Writable(folder) || !Writable(record.check.reason) ||
            std::any_of(record.check.report.unmappedSyllables.begin(), record.check.report.unmappedSyllables.end(),
                        [](const std::string& syllable) { return !Writable(syllable); }))
            continue;
        text += folder + "\t" + record.key + "\t";
        if (record.check.usable) {
            const VoiceReport& report = record.check.report;
            std::string unmapped;
            for (const std::string& syllable : report.unmappedSyllables)
                unmapped += (unmapped.empty() ? "" : " ") + syllable;
            text += std::string(kUsable) + "\t" + std::to_string(report.sampleRate) + "\t" +
                    std::to_string(report.speakers) + "\t" + unmapped + "\n";
        }
        else
            text += std::string(kUnusable) + "\t" + WorkerFailure(record.check.end).detail + "\t" +
                    record.check.reason + "\n";
    }
    // A failure here is not reported by itself: mkostemp then fails in the missing folder and
    // gives the error.
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    // Made beside the target, so that the rename stays within one file system. mkostemp writes the
    // name it chose into this string, which the rename and unlink below use.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t wrote = write(fd, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // Taken before close and unlink, which may change errno. A write of nothing sets no
            // errno, so it is reported as a full disk.
            error = wrote < 0 ? errno : ENOSPC;
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    // The old file is replaced only after close has succeeded, since close can still report a
    // failed write.
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

CachedVoices SortByCache(const std::vector<VoiceFolder>& folders, const VoiceCheckCache& cache)
{
    CachedVoices sorted;
    for (const VoiceFolder& voice : folders) {
        if (!voice.Recognised())
            sorted.unrecognised.push_back(voice);
        else if (const std::optional<VoiceCheck> check = cache.Find(voice); !check)
            sorted.unchecked.push_back(voice);
        else if (check->usable)
            sorted.usable.push_back(voice);
        else
            sorted.failed.emplace_back(voice, *check);
    }
    return sorted;
}

}  // namespace engine::neural
