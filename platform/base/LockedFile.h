#pragma once
// Files written by a save are locked while they are written, so that a second
// save to the same name (another window, another tembrix-cli) fails instead
// of mixing its audio into the first one's.

#include <string>

// Opens `path` (bytes, as the system names it) for writing (and reading, when
// the writer reads back what it wrote), creating it, and
// empties it only once the write lock on it is held. Returns the descriptor,
// which holds the lock until it is closed, or -1 with the errno in `error`:
// EBUSY when another open file holds the lock, in which case the file is left
// as it was. Where the file system has no locks, the file is written unlocked.
int CreateLockedFile(const std::string& path, int& error, bool readable = false);
