#pragma once
// The record that lets a stopped conversion into numbered files go on where
// it stopped. It lives in the folder of the files as ".tembrix-resume", a
// UTF-8 text:
//
//   tembrix-resume 1
//   setting <name>=<value>        every setting the files depend on, in order
//   done <number> <bytes> <seconds> <file name>
//
// A file is listed once it is closed and on the disk, so a file listed is
// whole; the one being written when the conversion stopped is not listed and
// is made again. The record is put in place whole each time (written beside,
// synced, renamed), so a power cut leaves the last one whole.
//
// A record is read as what others may have written: only a regular file of
// the folder, only so much of it, and only values every use of them can take.

#include "engine/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The longest a file is said to last: more than any file lasts (the whole
// of a 256 MB text read at the slowest rate is shorter), and little enough
// for every use of it (the playlist's whole seconds). Longer is damage.
inline constexpr double kLongestFileSeconds = 1e9;
// The largest record read: a file takes a line of some 60 bytes, so this
// holds about 15,000 files; a larger one is refused.
inline constexpr std::size_t kLargestRecordBytes = 1 << 20;

// What the files of a conversion depend on, by name: the text, voice, format,
// rate, volume, type, how it is cut, the dictionaries, the subtitles, the
// reading data.
using RunSettings = std::vector<std::pair<std::string, std::string>>;

struct FinishedFile {
    int number = 0;            // from 1
    unsigned long long bytes = 0;
    double seconds = 0;
    std::u16string fileName;
};

struct ResumeRecord {
    RunSettings settings;
    std::vector<FinishedFile> finished;
};

// The record's path in `folder`.
std::u16string ResumeRecordPath(const std::u16string& folder);
// The file the record is written into before it is put in place: all that a
// conversion stopped while it wrote its first record leaves in its folder.
std::u16string ResumeRecordTemporaryPath(const std::u16string& folder);

// The record in `folder`, or why there is none to go by: FileNotFound when
// there is none, NotRegularFile when something else than a regular file
// stands at its name (a link, a pipe, a device: none is opened), the
// system's cause when it cannot be read, Failed (with what is wrong in the
// detail) when it is larger than kLargestRecordBytes or not a record.
engine::Result<ResumeRecord> ReadResumeRecord(const std::u16string& folder);
// The record a text holds, or Failed with what is wrong in the detail: not a
// record, or a record that is damaged (a line that is none of the record's, a
// value out of bounds, the end cut off).
engine::Result<ResumeRecord> ParseResumeRecord(std::string_view text);
// The text of a record: its seconds within the bounds a reader takes.
std::string ResumeRecordText(const ResumeRecord& record);
// Replaces the record in `folder`, synced.
engine::Result<> WriteResumeRecord(const std::u16string& folder, const ResumeRecord& record);
// The names of the settings that differ between an earlier run and this one.
std::vector<std::string> DifferingSettings(const RunSettings& earlier, const RunSettings& now);
