#pragma once
// Running a program of the build as a user would from a terminal: given
// arguments and standard input, with a few environment variables changed.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// The processes this one (or `parent`) started that run `program` (matched
// on the first 15 characters of its name, as the kernel keeps them).
std::vector<int> ChildProcesses(const std::string& program, int parent = 0);

// Checks `done` every 10 ms until it holds or `seconds` have passed.
bool WaitUntil(const std::function<bool()>& done, double seconds = 30);

// Starts a program with its output and messages going to /dev/null, in a
// process group of its own as a shell starts a job (its id is the program's);
// -1 when it cannot start. WaitForExit gives its exit status, or 128 + the signal
// that ended it.
// Its messages go to `messagesPath` when one is given, and its standard input
// comes from `inputFd` when one is given.
int StartProcess(const std::vector<std::string>& argv, const std::string& messagesPath = "/dev/null",
                 int inputFd = -1);
int WaitForExit(int pid);

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& environment = {});

// Runs `work` in a forked child allowed `memoryBytes` of address space and two
// minutes, so that hostile input that made it read a huge file whole or wait
// on a pipe stops the child and says so, rather than the test. Its output and
// messages go to `messagesPath` when one is given. Returns what `work`
// returned, or why there is nothing. AddressSanitizer and ThreadSanitizer
// reserve terabytes of address space for their shadow memory: under them only
// the time is bounded.
std::string RunInBoundedChild(const std::function<std::string()>& work, unsigned long long memoryBytes,
                              const std::string& messagesPath = {});

}  // namespace testsupport
