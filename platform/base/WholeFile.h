#pragma once
// Reading a whole file the user names into memory: only a regular file (a
// device or a pipe may never end, or never answer), and never past a limit,
// also when the file grows while it is read.

#include "platform/base/FileIdentity.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum class WholeFileProblem {
    None,
    CannotRead,   // the system's errno says why (EISDIR for a folder)
    NotRegular,   // a device, a pipe or a socket
    TooLarge,     // past the limit
    Interrupted,  // the caller asked to stop while waiting for input
};

struct WholeFile {
    WholeFileProblem problem = WholeFileProblem::None;
    int error = 0;                          // errno, for CannotRead
    std::optional<FileIdentity> identity;   // of the file read
};

// Reads the file at `path` (bytes, as the system names it) into `bytes`.
// Opening never waits. Any thread.
WholeFile ReadWholeFile(const std::string& path, std::uint64_t limit, std::string& bytes);

// Reads what an open descriptor gives to its end (standard input), checking
// `interrupted`, when given, while it waits for more.
WholeFileProblem ReadToEnd(int fd, std::uint64_t limit, std::string& bytes, int& error,
                           const std::function<bool()>& interrupted);
