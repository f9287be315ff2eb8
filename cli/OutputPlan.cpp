/*
 * Settles where and as what type an input's conversion is written, then says whether that place
 * may be used. PlanOutput only works out names and types; OutputRefusal takes its plan and looks
 * at the disk. Both read the options, so they need to be given the same ones. The look at the disk
 * can also delete a leftover temporary record, through IsFolderWithFiles.
 */
#include "cli/OutputPlan.h"

#include "cli/OutputNames.h"
#include "convert/job/ResumeRecord.h"
#include "platform/base/PathText.h"
#include "platform/base/Utf.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {

bool SplitsIntoFiles(const ConvertOptions& options)
{
    return options.split.has_value() || options.chapters;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFolderWithFiles(const std::string& path)
{
    if (!IsFolder(path))
        return false;
    const std::string leftover = PathFromUtf16(ResumeRecordTemporaryPath(PathToUtf16(path)));
    std::error_code error;
    std::vector<std::filesystem::path> names;
    // Two names are enough to know that the folder holds more than the leftover, so a large folder
    // is not read through.
    for (std::filesystem::directory_iterator entries(path, error), end; !error && entries != end && names.size() < 2;
         entries.increment(error))
        names.push_back(entries->path().filename());
    // A folder that cannot be listed counts as holding files, which makes OutputRefusal refuse it.
    if (error)
        return true;
    // unlink returns 0 once the leftover is gone, which makes the answer false; if it cannot be
    // removed, the folder counts as holding files.
    if (names.size() == 1 && names[0] == std::filesystem::path(leftover).filename())
        return ::unlink(leftover.c_str()) != 0;
    return !names.empty();
}

OutputPlan PlanOutput(const ConvertOptions& options, const std::string& input,
                      std::optional<engine::FileType> chosenType)
{
    OutputPlan plan;
    plan.split = SplitsIntoFiles(options);
    const bool manyInputs = options.inputs.size() > 1;
    // A named output file takes the type its extension says, as in the save dialog.
    plan.type = chosenType.value_or(engine::FileType::Wav);
    // The name decides only for a single output file with no type chosen; an extension that gives
    // no type leaves Wav.
    if (!plan.split && !manyInputs && !options.output.empty() && !chosenType)
        plan.type = engine::FileTypeOfName(PathToUtf16(options.output)).value_or(plan.type);
    const std::string extension = plan.split ? std::string() : Utf16ToUtf8(engine::InfoOf(plan.type).extension);
    // Paths are bytes from here to the system; only messages show them as text.
    plan.path = OutputPathFor(input, options.output, manyInputs && !options.output.empty(), extension);
    plan.shownPath = PathForDisplay(plan.path);
    return plan;
}

std::optional<Refusal> OutputRefusal(const ConvertOptions& options, const OutputPlan& plan)
{
    if (!plan.split && IsFolder(plan.path))
        return Refusal{plan.shownPath + " is a folder; name a file for the output, or use --split or --chapters to "
                                        "write numbered files into a folder",
                       kExitUsage};
    // The options are tested first, so with --overwrite or --resume the folder is not listed and
    // its leftover not removed.
    if (plan.split && !options.overwrite && !options.resume && IsFolderWithFiles(plan.path))
        // An output that may not be written over is an output problem, not a wrong command line.
        return Refusal{"the folder " + plan.shownPath + " exists and is not empty; choose another with -o, or add "
                                                        "--overwrite to write into it",
                       kExitOutputFailed};
    return std::nullopt;
}

}  // namespace cli
