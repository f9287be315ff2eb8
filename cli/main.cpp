// tembrix-cli: Tembrix's engines from a terminal, without a window.

#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv)
{
    CLI::App app{"Tembrix from a terminal: how Chinese text will be read.", "tembrix-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "tembrix-cli " TEMBRIX_VERSION);

    int status = cli::kExitOk;
    app.add_subcommand("pinyin",
                       "Read UTF-8 text on standard input; for each line write the toned pinyin of every character: "
                       "one token per code point, '-' for what is not a Chinese character.")
        ->callback([&] { status = cli::RunPinyin(std::cin, std::cout, std::cerr); });
    app.add_subcommand("normalize",
                       "Read UTF-8 text on standard input; write each line as it will be read, numbers and symbols "
                       "as Chinese words.")
        ->callback([&] { status = cli::RunNormalize(std::cin, std::cout, std::cerr); });

    CLI11_PARSE(app, argc, argv);
    return status;
}
