#pragma once
// A save run from a terminal: the save job on the calling thread, its
// progress drawn as it is reported, and the first Ctrl-C or SIGTERM turned
// into a clean stop of the job.

#include "cli/ProgressDisplay.h"
#include "convert/job/SaveJob.h"

namespace cli {

// Runs `request`, drawing its progress on `display` when there is one.
SaveSummary RunConsoleSave(SaveRequest request, ProgressDisplay* display);

}  // namespace cli
