/*
 * Starts programs and forked children, and collects their output and exit status. StartProcess
 * only spawns: the caller passes the id it returns to WaitForExit, which reaps the process.
 * RunProcess does the whole round itself, feeding the input, gathering both outputs and reaping.
 * RunInBoundedChild runs a function rather than a program, takes its result through a pipe and
 * uses WaitUntil for its time limit.
 */
#include "support/Process.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

std::vector<int> ChildProcesses(const std::string& program, int parent)
{
    const int wanted = parent != 0 ? parent : getpid();
    const std::string name = program.substr(0, 15);
    std::vector<int> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        // /proc also holds entries that are not processes, such as "meminfo"; a process has a name
        // of digits only.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may end between the listing and this read; it is then skipped.
        if (!std::getline(stat, line))
            continue;
        // "pid (comm) state ppid …": the name may hold spaces and parentheses.
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        // Skips the parenthesis and the space after it. For "42 (a) b) S 7" the last parenthesis
        // is the one after b, so the name is "a) b" and the rest starts at "S 7".
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parentOfThis = 0;
        rest >> state >> parentOfThis;
        if (parentOfThis == wanted && line.substr(open + 1, close - open - 1) == name)
            children.push_back(std::stoi(pid));
    }
    return children;
}

bool WaitUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so it is called at least once, even with `seconds`
    // 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int StartProcess(const std::vector<std::string>& argv, const std::string& messagesPath, int inputFd)
{
    // posix_spawn takes pointers to writable characters, so `args` points into these copies, which
    // must stay unchanged until the call returns.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& a : copies)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, messagesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be a path to the program. It
    // returns an error number rather than setting errno.
    const int started = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

int WaitForExit(int pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A process ended by SIGKILL, signal 9, gives 137, as in a shell.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& environment)
{
    ProcessResult result;
    // Arguments and environment are made before the fork: a threaded process
    // may only make async-signal-safe calls between fork and exec.
    std::vector<std::string> variables;
    // Inherited variables are kept unless `environment` names them, so a changed variable appears
    // once, with its new value.
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        const std::string name = variable.substr(0, variable.find('='));
        if (!environment.count(name))
            variables.push_back(variable);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    std::vector<std::string> copies = argv;
    for (std::string& a : copies)
        args.push_back(a.data());
    args.push_back(nullptr);

    int in[2], out[2], err[2];
    // Closed on exec, the pipes reach the program only as the copies dup2 makes at 0, 1 and 2. If
    // it also held in[1], it would never see the end of its own input.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execve(args[0], args.data(), envp.data());
        // 127 is what a shell reports for a command it cannot find. _exit leaves the exit handlers
        // and buffered streams copied from the parent alone.
        _exit(127);
    }
    // While the parent held out[1] or err[1] open, the reads below would never come to end of
    // file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Feed the input and read both outputs together, so that neither side
    // waits for the other with a full pipe.
    std::size_t written = 0;
    int toChild = in[1];
    if (input.empty()) {
        close(toChild);
        toChild = -1;
    } else {
        // A blocking write of a large input would wait until all of it fitted, while the program
        // might itself be waiting for its output to be read.
        fcntl(toChild, F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], outOpen ? short(POLLIN) : short(0), 0},
                         {err[0], errOpen ? short(POLLIN) : short(0), 0},
                         {toChild, short(POLLOUT), 0}};
        // After EINTR the revents are still zero, so the rest of the round does nothing and poll
        // is called again.
        if (poll(fds, toChild >= 0 ? 3 : 2, -1) < 0 && errno != EINTR)
            break;
        char buffer[65536];
        for (int k = 0; k < 2; ++k) {
            // When the program closes its end, POLLHUP may come without POLLIN. Data still in the
            // pipe is read first; the read that then returns 0 marks the output as closed.
            if (!(fds[k].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0)
                (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            else
                (k == 0 ? outOpen : errOpen) = false;
        }
        if (toChild >= 0 && (fds[2].revents & (POLLOUT | POLLERR))) {
            const ssize_t sent = write(toChild, input.data() + written, input.size() - written);
            if (sent > 0)
                written += static_cast<std::size_t>(sent);
            // Closing as soon as the last byte is written lets a program that reads to end of file
            // go on.
            if (sent < 0 || written == input.size()) {
                close(toChild);
                toChild = -1;
            }
        }
    }
    if (toChild >= 0)
        close(toChild);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Unlike WaitForExit, this gives -1 for a program ended by a signal, whichever signal it was.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string RunInBoundedChild(const std::function<std::string()>& work, unsigned long long memoryBytes,
                              const std::string& messagesPath)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool kMemoryLimited = false;
#else
    constexpr bool kMemoryLimited = true;
#endif
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (!messagesPath.empty()) {
            const int file = open(messagesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, STDOUT_FILENO);
            dup2(file, STDERR_FILENO);
        }
        // Sets the soft and the hard limit alike, so that `work` cannot raise its own limit
        // without privileges.
        const rlimit memory{memoryBytes, memoryBytes};
        if (kMemoryLimited)
            setrlimit(RLIMIT_AS, &memory);
        const std::string summary = work();
        (void)!write(fds[1], summary.data(), summary.size());
        _exit(0);
    }
    close(fds[1]);
    bool ended = false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs. `ended` remembers that the child has
    // been reaped, since it must not be killed or waited for again.
    WaitUntil([&] { return ended = waitpid(child, &status, WNOHANG) == child; }, 120);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::string summary;
    char buffer[4096];
    // Read only once the child has ended, so what `work` returns must fit in the pipe's buffer.
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        summary.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    if (!ended)
        return "still running after 120 s";
    // The message holds the raw wait status: on Linux an exit with 1 shows as 256, an end by
    // SIGKILL as 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed with status " + std::to_string(status);
    return summary;
}

}  // namespace testsupport
