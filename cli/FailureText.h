#pragma once
// Why tembrix-cli could not do something, in words a user can act on: the
// engine's failures and the text reader's problems, in English.

#include "app/text/TextFileReading.h"
#include "convert/job/SaveCover.h"
#include "engine/Result.h"
#include "engine/synthesis/WorkerEnd.h"
#include "engine/synthesis/WorkerProgramCheck.h"

#include <string>
#include <vector>

namespace cli {

// Why the file at `path` (bytes) was not written whole.
std::string CauseOf(const engine::Error& error, const std::string& path);

// Why the synthesis worker program is not used, as the check found it; empty
// when it is.
std::string WorkerProgramProblem(const engine::WorkerProgramCheck& check);

// How a synthesis worker ended, as "it exited with status 3" or "it was
// killed by signal 11, SIGSEGV"; empty when that is not known.
std::string WorkerEndWords(const engine::WorkerEnd& end);

// Why an input could not be converted; `inputName` as the user sees it.
std::string ReadFailure(const TextFileRead& read, const std::string& inputName);

// "a", "a and b", "a, b and c".
std::string ListedInWords(const std::vector<std::string>& items);

// Why the cover of an input was left out: "… is not a JPEG or PNG image";
// empty when it is used, or there is none.
std::string CoverLeftOut(const SaveCover& cover);

// What was read of an input that is less than it holds (a book's parts left
// out, its names cut), one line each.
std::vector<std::string> ReadWarnings(const TextFileRead& read, const std::string& inputName);

}  // namespace cli
