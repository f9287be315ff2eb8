/*
 * Turns the summary of a finished save into one message and an exit status. ReportSave tests the
 * outcomes in a fixed order (refused target, folder, failed files, stop, success) and returns at
 * the first that applies. SaveFailures condenses the failures of audio, subtitles, playlist and
 * record into one sentence, and ReportMade writes the line for success.
 */
#include "cli/SaveReport.h"

#include "cli/FailureText.h"
#include "platform/base/PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

namespace cli {

namespace {

// Why a save did not make everything it should, for the summary line: the
// first failure with its cause, then what else was not saved, each kind of
// file counted as what it is; empty when everything was saved.
std::string SaveFailures(const SaveSummary& summary)
{
    std::string first;
    // What failed after the first, by kind: audio files, subtitle files, the
    // playlist, the record.
    int audio = 0, subtitles = 0;
    bool playlist = false, record = false;
    // Tells whether a failure comes after the first. The first call stores the full message and
    // returns false, so that file is not counted again; later calls change nothing and return
    // true. With three audio files failing, the first is described and audio ends at 2.
    auto failed = [&](const std::string& path, const engine::Error& error) {
        if (!first.empty())
            return true;
        first = PathForDisplay(path) + " was not saved whole: " + CauseOf(error, path);
        return false;
    };
    // The outcome is tested before failed is called, since the call itself records a failure. A
    // file without an error of its own is described with a default Error.
    for (const FileEnd& file : summary.files)
        if (file.outcome != FileOutcome::Saved && failed(PathFromUtf16(file.path), file.error.value_or(engine::Error{})))
            ++audio;
    for (const FileEnd& file : summary.files)
        if (file.subtitles && !file.subtitles->result.Ok() &&
            failed(PathFromUtf16(file.subtitles->path), file.subtitles->result.GetError()))
            ++subtitles;
    if (summary.playlist && !summary.playlist->result.Ok())
        playlist = failed(PathFromUtf16(summary.playlist->path), summary.playlist->result.GetError());
    // The record does not go through failed because its message is worded differently when it is
    // the first failure.
    if (!summary.record.Ok()) {
        const std::string path = summary.record.GetError().path;
        if (first.empty())
            first = "the record to resume by, " + PathForDisplay(path) +
                    ", could not be kept: " + CauseOf(summary.record.GetError(), path);
        else
            record = true;
    }
    std::vector<std::string> others;
    // Audio files are looked at first, so a count above zero means the failure described was an
    // audio file too, and "further" holds.
    if (audio > 0)
        others.push_back(std::to_string(audio) + (audio == 1 ? " further audio file" : " further audio files"));
    if (subtitles > 0)
        others.push_back(std::to_string(subtitles) + (subtitles == 1 ? " subtitle file" : " subtitle files"));
    if (playlist)
        others.emplace_back("the playlist");
    if (record)
        others.emplace_back("the record to resume by");
    if (others.empty())
        return first;
    // "was" needs a single kind with at most one file: one subtitle file or the playlist alone
    // takes "was", two subtitle files or two kinds take "were".
    return first + " (and " + ListedInWords(others) +
           (others.size() == 1 && audio + subtitles <= 1 ? " was" : " were") + " not saved)";
}

// What was made: "<input> -> <output>", with the files of a split counted.
void ReportMade(const SaveSummary& summary, const std::string& inputName, const OutputPlan& plan, std::ostream& out)
{
    const int files = summary.FilesSaved();
    const auto kept =
        std::count_if(summary.files.begin(), summary.files.end(), [](const FileEnd& file) { return file.kept; });
    out << inputName << " -> " << plan.shownPath;
    // A split names the folder with a slash and a count, as in "a.txt -> out/ (5 files, 2 kept
    // from the run resumed, and a playlist)".
    if (plan.split) {
        out << "/ (" << files << (files == 1 ? " file" : " files");
        if (kept > 0)
            out << ", " << kept << " kept from the run resumed,";
        out << " and a playlist)";
    }
    out << '\n';
}

}  // namespace

int ReportSave(const SaveSummary& summary, const std::string& inputName, const OutputPlan& plan, bool quiet,
               std::ostream& out, std::ostream& messages)
{
    // Adds the full stop and line end, so the texts passed in carry none, and hands back the
    // status so that a caller can report and return in one statement.
    auto say = [&](const std::string& text, int status) {
        messages << "tembrix-cli: " << text << ".\n";
        return status;
    };
    if (summary.refusedTarget)
        return say(PathForDisplay(PathFromUtf16(*summary.refusedTarget)) +
                       " is the text being converted; choose another output with -o",
                   kExitUsage);
    if (!summary.folder.Ok()) {
        // EEXIST is worded here to say that a file stands where the folder should go; other errors
        // use the system's text.
        const int error = summary.folder.GetError().systemError;
        return say("cannot create the folder " + plan.shownPath + ": " +
                       (error == EEXIST ? std::string("a file of that name exists") : std::strerror(error)),
                   kExitOutputFailed);
    }
    // Comes before the test for a stop, so a run that was both stopped and had failures reports
    // the failures and returns kExitOutputFailed.
    if (const std::string failure = SaveFailures(summary); !failure.empty())
        return say(failure, kExitOutputFailed);
    // Said even when quiet, and without the line of what was made. The status is kExitOk: this
    // function gives a stop no status of its own.
    if (summary.stopped)
        return say("interrupted; " + plan.shownPath + " holds the speech up to where it stopped", kExitOk);
    if (!quiet)
        ReportMade(summary, inputName, plan, out);
    return kExitOk;
}

}  // namespace cli
