/*
 * Turns a ProgramStart into a single posix_spawn call. File actions set up descriptors 0 to 2,
 * attributes reset the signal state and, when asked, the process group, and the child gets this
 * program's environment.
 */
#include "engine/synthesis/ProgramStart.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace engine {

pid_t StartProgram(const ProgramStart& start)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int target = 0; target < 3; ++target) {
        const int source = start.standard[target];
        if (source == kNullDescriptor)
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
        else if (source >= 0)
            posix_spawn_file_actions_adddup2(&actions, source, target);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t usual;
    sigemptyset(&usual);
    // Exec resets caught signals by itself but keeps ignored ones ignored, so these are put back
    // to their default by name.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&usual, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &usual);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (start.ownGroup) {
        // Group 0 makes the child's own process id its group id.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<char*> argv;
    // The array points into start.arguments without copying.
    for (const std::string& argument : start.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly: ENOENT, 2 on Linux, comes back as -2.
    return spawned == 0 ? pid : -spawned;
}

}  // namespace engine
