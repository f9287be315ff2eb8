#pragma once
// What tembrix-cli says once the save of an input has run: the line naming
// what it made, or why it did not make everything it should.

#include "cli/OutputPlan.h"
#include "convert/job/SaveEvents.h"

#include <iosfwd>
#include <string>

namespace cli {

// Says how the save of `inputName` into `plan` went: failures and a stop on
// `messages`, what was made on `out` unless `quiet`. Returns the exit status
// it calls for.
int ReportSave(const SaveSummary& summary, const std::string& inputName, const OutputPlan& plan, bool quiet,
               std::ostream& out, std::ostream& messages);

}  // namespace cli
