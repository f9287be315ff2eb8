#pragma once
// Runs the built tembrix-cli with arguments and standard input, as a user would.

#include "support/Process.h"

inline testsupport::ProcessResult Cli(const std::vector<std::string>& args, const std::string& input = {},
                                      const std::map<std::string, std::string>& environment = {})
{
    std::vector<std::string> argv = {TEMBRIX_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, input, environment);
}
