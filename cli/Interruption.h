#pragma once
// Ctrl-C and SIGTERM during a conversion: the first asks the conversion to
// stop cleanly (the file being written is closed whole); a second one ends
// the program at once, as usual.

namespace cli {

void CatchInterruptions();
// The signal that asked to stop, or 0.
int Interruption();

}  // namespace cli
