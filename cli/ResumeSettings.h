#pragma once
// What a split conversion's files depend on, as its resume record keeps it:
// a conversion resumes only when every one of these is as it was.

#include "cli/Commands.h"
#include "convert/job/ResumeRecord.h"
#include "convert/job/SaveJob.h"

namespace cli {

// The settings of converting `request` as `options` ask: the text (and a
// book's chapters), voice, format, rate, volume, pause scale, type, how it is cut, the
// user's dictionaries and the reading data (by their contents), subtitles.
RunSettings ConversionSettings(const ConvertOptions& options, const SaveRequest& request);

// The refusal of a --resume into `folder`, or empty when it may go on; fills
// `finished` with the files the earlier run finished.
std::string ResumeRefusal(const std::string& shownFolder, const std::u16string& folder, const RunSettings& settings,
                          std::vector<FinishedFile>& finished);

}  // namespace cli
