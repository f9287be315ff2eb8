#pragma once
// Work too long for the user-interface thread (reading and decoding a novel)
// done on a thread of its own while the windows keep painting and answering
// their timers. Meanwhile no window takes the user's input and the wait
// cursor shows, so nothing can act on a half-done result.

#include <functional>

// Runs `work` on a thread of its own and returns once it is done. Called on
// the user-interface thread; from any other thread `work` simply runs. An
// exception that leaves `work` (a file exception) is thrown again here.
void AfxRunWhileBusy(const std::function<void()>& work);
