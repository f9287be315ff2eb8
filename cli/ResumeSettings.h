#pragma once
// What a split conversion's files depend on, as its resume record keeps it:
// a conversion resumes only when every one of these is as it was.

#include "cli/Commands.h"
#include "convert/job/ResumeRecord.h"
#include "convert/job/SaveJob.h"

#include <optional>
#include <string>

namespace cli {

// The settings of converting `request` as `options` ask: the text (and a
// book's chapters), voice, format, rate, volume, pause scale, type, how it is cut, the
// user's dictionaries and the reading data (by their contents), subtitles.
RunSettings ConversionSettings(const ConvertOptions& options, const SaveRequest& request);

// Why a --resume cannot go on, and the exit status that says so.
struct ResumeRefused {
    std::string message;
    int status = kExitOk;
};

// The refusal of a --resume into `folder`, or none when it may go on; fills
// `finished` with the files the earlier run finished. A folder without a
// record to go by may not be written over (an output problem); a record of
// other settings asks for the options it was made with (a usage problem).
std::optional<ResumeRefused> ResumeRefusal(const std::string& shownFolder, const std::u16string& folder,
                                           const RunSettings& settings, std::vector<FinishedFile>& finished);

}  // namespace cli
