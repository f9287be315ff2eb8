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

#include "engine/Result.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The record in `folder`, or why there is none to go by: FileNotFound when
// there is none, the system's cause when it cannot be read, Failed when it is
// not a record.
engine::Result<ResumeRecord> ReadResumeRecord(const std::u16string& folder);
// Replaces the record in `folder`, synced.
engine::Result<> WriteResumeRecord(const std::u16string& folder, const ResumeRecord& record);
// The names of the settings that differ between an earlier run and this one.
std::vector<std::string> DifferingSettings(const RunSettings& earlier, const RunSettings& now);
