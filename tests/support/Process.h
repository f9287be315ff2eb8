#pragma once
// Running a program of the build as a user would from a terminal: given
// arguments and standard input, with a few environment variables changed.

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& environment = {});

}  // namespace testsupport
