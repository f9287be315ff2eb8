#pragma once
// The commands of tembrix-cli. Each reads its input, writes its output and
// messages, and returns the process's exit status.

#include <iosfwd>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;    // the input could not be used
inline constexpr int kExitNoDictionary = 3;  // the reading dictionary is missing or damaged

int RunPinyin(std::istream& in, std::ostream& out, std::ostream& messages);
int RunNormalize(std::istream& in, std::ostream& out, std::ostream& messages);

}  // namespace cli
