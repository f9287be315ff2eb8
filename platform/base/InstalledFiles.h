#pragma once
// Where the program finds the files installed with it: the programs it starts
// and the data it reads. They lie under a prefix as `cmake --install` puts
// them, and the build tree lays them out the same way (build/bin,
// build/libexec/tembrix, build/share/tembrix), so a program finds them from
// the folder it runs in, wherever the tree was installed or built. An
// environment variable may name a file elsewhere instead, for a test or for
// someone who keeps the file apart.

#include <string>
#include <string_view>
#include <vector>

enum class InstalledFolder {
    Programs,  // <prefix>/libexec/tembrix: programs the program starts, not commands for users
    Data,      // <prefix>/share/tembrix: data read at run time
};

// The folder of that kind beside the running program, where <prefix> is the
// folder above the one the running program is in (its bin/, or the two above
// libexec/tembrix/ for the programs it starts), or above the
// current folder when the system does not say where the program is.
std::string InstalledFolderPath(InstalledFolder folder);

// Where the installed file `name` (a path inside the folder) is: the value of
// the environment variable `variable` when it is set and not empty, else in
// the folder beside the running program, whether or not the file is there.
std::string InstalledFilePath(InstalledFolder folder, std::string_view name, const char* variable = nullptr);

// The folders that data a user or the system may add to (voices) is looked
// for in, first the first, each once and each with tembrix/ at its end: the
// user's own ($XDG_DATA_HOME, by default ~/.local/share), the program's
// (InstalledFolderPath(InstalledFolder::Data)), then the system's
// ($XDG_DATA_DIRS, by default /usr/local/share and /usr/share).
std::vector<std::string> DataFolders();
