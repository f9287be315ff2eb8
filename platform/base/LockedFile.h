#pragma once
// Files written by a save are locked while they are written, so that a second
// save to the same name (another window, another tembrix-cli) fails instead
// of mixing its audio into the first one's.

#include <string>

// Where a file is written, which says what may stand at its name.
enum class FilePlace {
    // A name the user gave: a symbolic link there is followed to the file it
    // names, as the user may mean it to be.
    Named,
    // A file of a folder the program fills with files of its own: a symbolic
    // link there is never followed (anyone who can write in the folder could
    // have planted it, pointing anywhere).
    InFolder,
    // The program's own temporary file in such a folder: whatever stands at
    // its name is removed, and the file is created anew.
    NewInFolder,
};

// The `error` for a name that holds something other than a regular file: a
// pipe, a device, a socket, or a symbolic link where none is followed. No
// errno says this, so the value is below every errno.
inline constexpr int kNotRegularFile = -1;

// Opens `path` (bytes, as the system names it) for writing (and reading, when
// the writer reads back what it wrote), creating it, and
// empties it only once the write lock on it is held. Only a regular file is
// opened, and opening never waits (a pipe would wait for a reader). Returns
// the descriptor, which holds the lock until it is closed, or -1 with the
// errno in `error`: EBUSY when another open file holds the lock, in which
// case the file is left as it was; kNotRegularFile for anything but a regular
// file. Where the file system has no locks, the file is written unlocked.
int CreateLockedFile(const std::string& path, int& error, bool readable = false,
                     FilePlace place = FilePlace::Named);
