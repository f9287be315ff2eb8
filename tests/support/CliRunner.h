#pragma once
// Runs the built tembrix-cli with arguments and standard input, as a user would.

#include "support/Process.h"

#include <filesystem>
#include <string>

// The built tembrix-cli.
inline const std::filesystem::path kCli = TEMBRIX_CLI_PATH;

// Empty when `text` holds `part`, else what a failed expectation shows.
inline std::string Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos ? std::string() : "\"" + part + "\" not in: " + text;
}

inline testsupport::ProcessResult Cli(const std::vector<std::string>& args, const std::string& input = {},
                                      const std::map<std::string, std::string>& environment = {})
{
    std::vector<std::string> argv = {TEMBRIX_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, input, environment);
}
