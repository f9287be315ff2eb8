#pragma once
// Where the conversion of one input goes, planned before its text is spoken:
// the file type its options or its name give, the file or folder it is
// written to, and whether it may be written there at all.

#include "cli/Commands.h"
#include "engine/files/FileTypes.h"

#include <optional>
#include <string>

namespace cli {

// Why a conversion does not go on, and the exit status that says so. An
// empty message has been said already, or needs no saying.
struct Refusal {
    std::string message;
    int status = kExitOk;
};

// Whether the options cut each text into numbered files of a folder.
bool SplitsIntoFiles(const ConvertOptions& options);

bool IsFolder(const std::string& path);

// Whether `path` is a folder that holds anything. The record's temporary
// file alone, all that a conversion stopped as it began leaves, is removed:
// such a folder is empty.
bool IsFolderWithFiles(const std::string& path);

struct OutputPlan {
    bool split = false;       // numbered files in a folder, else one file
    engine::FileType type = engine::FileType::Wav;
    std::string path;         // the file or the folder, bytes as the system names it
    std::string shownPath;    // as messages show it
};

// The output of `input` as `options` ask; `chosenType` is the type they
// name, if they name one.
OutputPlan PlanOutput(const ConvertOptions& options, const std::string& input,
                      std::optional<engine::FileType> chosenType);

// Why the output `plan` may not be written, or none when it may: a folder
// where one file should be, or a folder holding files that a split would
// write into without being told to.
std::optional<Refusal> OutputRefusal(const ConvertOptions& options, const OutputPlan& plan);

}  // namespace cli
