// `voices --add`, `voices --check` and `voices --all`: the folders of natural
// voices, added, checked in throwaway worker processes and listed with the
// reasons of those that cannot be used, in English. The checks are kept in
// the cache (engine/neural/VoiceCheckCache.h) for the window and later runs.

#include "cli/Commands.h"
#include "cli/FailureText.h"
#include "cli/Interruption.h"
#include "cli/NaturalVoiceNotes.h"
#include "engine/neural/VoiceAdding.h"
#include "engine/neural/VoiceCheckCache.h"
#include "engine/neural/VoiceFolders.h"
#include "engine/synthesis/SynthesisWorkers.h"
#include "engine/voice/NaturalVoices.h"
#include "platform/base/PathText.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace cli {

namespace {

namespace neural = engine::neural;

// Loading a large model on a busy machine takes seconds; a check that takes
// minutes is a hang.
constexpr std::chrono::milliseconds kCheckLimit = engine::kNaturalVoiceCheckLimit;

// A voice's id on the command line: stable as long as its folder's name is.
std::string VoiceId(const neural::VoiceFolder& voice)
{
    // The name goes in unescaped, since WhyNaturalVoiceIsNotOffered compares this id with the one
    // it is given; output passes it through Shown or PathForDisplay. A folder named anna gives
    // "neural:anna".
    return "neural:" + voice.name;
}

std::string DisplayName(const neural::VoiceFolder& voice)
{
    return voice.chineseName.empty() ? "中文（" + voice.name + "）" : voice.chineseName;
}

std::string SystemSays(int error)
{
    // Returned as a std::string, so the text is copied and a later strerror call cannot change it.
    return std::strerror(error);
}

std::string FolderReason(const neural::VoiceFolder& voice)
{
    using Problem = neural::VoiceFolderProblem;
    // What detail holds depends on the problem: a path or names to put into the sentence or, for
    // BadNameFile, the whole reason.
    const std::string detail = PathForDisplay(voice.detail);
    switch (voice.problem) {
    case Problem::None: break;
    case Problem::CannotRead: return "cannot be read: " + detail;
    case Problem::NotRegular: return detail + " is not a regular file";
    case Problem::TooLarge: return detail + " is larger than a voice's file may be";
    case Problem::TooManyFiles:
        return "it holds more than " + std::to_string(neural::kVoiceFolderEntriesLimit) + " files";
    case Problem::NoModel: return "no model (an .onnx file that is no vocoder)";
    case Problem::SeveralModels: return "several models, none of them model.onnx: " + detail;
    case Problem::SeveralVocoders: return "several vocoders: " + detail;
    case Problem::NoTokens: return "no tokens.txt";
    case Problem::NoLexicon: return "no lexicon.txt";
    case Problem::BadNameFile: return detail;
    case Problem::BadName: return "the folder's name is not UTF-8 text";
    case Problem::Hidden: return "hidden by the voice of the same name in " + detail;
    }
    return {};
}

std::string CheckReason(const neural::VoiceCheck& check)
{
    // A worker that did not start has no end to describe, so this comes before check.end and
    // check.reason are looked at.
    if (check.startError != 0)
        return "the synthesis worker program could not be started to check it (" + SystemSays(check.startError) +
               ")";
    // Silence here means the time limit ran out, so it gets its own sentence, with the
    // milliseconds cut to whole seconds: 90500 / 1000 gives 90. WorkerEndWords would say "it gave
    // no answer for 90.5 seconds".
    if (check.end.how == engine::WorkerEnd::How::Silent)
        return "its check did not end within " + std::to_string(check.end.number / 1000) + " seconds";
    const std::string how = WorkerEndWords(check.end);
    // The worker's own reason and the way it ended are each optional. A reason of "bad model" with
    // exit status 3 gives "its check failed: bad model (it exited with status 3)"; with neither,
    // "its check failed" stands alone.
    if (check.reason.empty())
        return "its check failed" + (how.empty() ? "" : " (" + how + ")");
    return "its check failed: " + check.reason + (how.empty() ? "" : " (" + how + ")");
}

std::string AddFailure(const neural::VoiceAdd& added, const std::string& source)
{
    using Problem = neural::VoiceAddProblem;
    const std::string entry = "\"" + PathForDisplay(added.entry) + "\"";
    const std::string from = PathForDisplay(source);
    switch (added.problem) {
    case Problem::None: break;
    // The entry is named only where it adds something, that is when it is set and is not the
    // source itself. The detail text is preferred; without it the system's error number is put
    // into words.
    case Problem::CannotRead:
        return "cannot read " + from + (added.entry.empty() || added.entry == source ? "" : " at " + entry) + ": " +
               (added.detail.empty() ? SystemSays(added.error) : added.detail);
    case Problem::NotFileOrFolder: return from + " is neither a file nor a folder";
    case Problem::NotAnArchive: return from + " is no archive that can be read (" + added.detail + ")";
    case Problem::UnsafePath:
        return "refused " + from + ": the entry " + entry +
               " has an absolute path, a \"..\" or characters that are not text";
    case Problem::Link: return "refused " + from + ": the entry " + entry + " is a link";
    case Problem::Special: return "refused " + from + ": the entry " + entry + " is a device, a pipe or a socket";
    case Problem::Duplicate: return "refused " + from + ": the entry " + entry + " is in it twice";
    // Shifting right by 30 divides by 2^30 bytes and drops the rest, so a limit of 4294967296
    // reads as 4 GiB.
    case Problem::EntryTooLarge:
        return "refused " + from + ": the entry " + entry + " is larger than " +
               std::to_string(neural::kVoiceEntryLimit >> 30) + " GiB";
    // The problem does not tell which of the two limits was passed, so both are named along with
    // the entry where it happened.
    case Problem::TooMuch:
        return "refused " + from + ": it holds more than " + std::to_string(neural::kVoiceTotalLimit >> 30) +
               " GiB or " + std::to_string(neural::kVoiceEntriesLimit) + " entries (past them at " + entry + ")";
    case Problem::NoTopFolder:
        return "refused " + from + ": a voice's archive holds one folder, and " +
               (added.entry.empty() ? "it holds nothing" : "the entry " + entry + " is not in it");
    case Problem::BadName:
        return "refused " + from + ": " + entry + " cannot be a voice's name (it starts with a dot or is not text)";
    case Problem::NotAVoice: return from + " holds no voice: " + FolderReason(added.voice);
    case Problem::Exists:
        return "a voice named " + PathForDisplay(added.name) + " is there already (" + PathForDisplay(added.path) +
               "); --overwrite replaces it";
    case Problem::CannotWrite:
        return "cannot write " + PathForDisplay(added.entry) + ": " + SystemSays(added.error);
    case Problem::Unusable: return PathForDisplay(added.name) + " cannot be used: " + CheckReason(added.check);
    case Problem::Interrupted: return "stopped: no voice was added";
    }
    return {};
}

int AddStatus(neural::VoiceAddProblem problem)
{
    using Problem = neural::VoiceAddProblem;
    switch (problem) {
    case Problem::None: return kExitOk;
    // The signal number is added to the base, so Ctrl-C (SIGINT, 2) and SIGTERM (15) give
    // different statuses. Interruption() does not clear the number when it is read, so it is still
    // there at this point.
    case Problem::Interrupted: return kExitInterrupted + Interruption();
    case Problem::Exists:
    case Problem::CannotWrite: return kExitOutputFailed;
    case Problem::CannotRead:
    case Problem::NotFileOrFolder:
    case Problem::NotAnArchive:
    case Problem::UnsafePath:
    case Problem::Link:
    case Problem::Special:
    case Problem::Duplicate:
    case Problem::EntryTooLarge:
    case Problem::TooMuch:
    case Problem::NoTopFolder:
    case Problem::BadName:
    case Problem::NotAVoice:
    case Problem::Unusable: break;
    }
    return kExitBadInput;
}

bool Interrupted()
{
    // Given as a callback to the adding, the checks and the engine's search. The number can be set
    // only after CatchInterruptions has run; before that, a signal ends the program in the usual
    // way.
    return Interruption() != 0;
}

neural::VoiceCheck Check(const std::string& program, const neural::VoiceFolder& voice)
{
    // No program means no process to start. The made-up check carries ENOENT, so CheckReason tells
    // it like any other failed start.
    if (program.empty()) {
        neural::VoiceCheck missing;
        missing.startError = ENOENT;
        return missing;
    }
    return neural::CheckVoice(program, voice.path, kCheckLimit, Interrupted);
}

void WriteCache(const neural::VoiceCheckCache& cache, std::ostream& messages)
{
    const std::string path = neural::VoiceCheckCachePath();
    int error = 0;
    // A cache that cannot be written costs only a later repeat of the checks, so this warns and
    // leaves the exit status alone. With no path, Write is not called and error stays 0, hence
    // ENOENT in its place.
    if (path.empty() || !cache.Write(path, error))
        messages << "tembrix-cli: warning: the checks could not be kept in " << PathForDisplay(path) << " ("
                 << SystemSays(path.empty() ? ENOENT : error) << "); they will be made again\n";
}

// A name or a path in a column of a list: a tab or a line break in a
// folder's name would break the line.
std::string Shown(const std::string& text)
{
    std::string shown = PathForDisplay(text);
    // Bytes are compared as unsigned: where char is signed, the bytes of UTF-8 text from 0x80 up
    // are negative, would pass as below 0x20 and turn Chinese names into question marks.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return shown;
}

// "usable", and the front end's syllables the voice cannot say, if any.
std::string UsableState(const neural::VoiceCheck& check)
{
    const std::vector<std::string>& unmapped = check.report.unmappedSyllables;
    // RunAdd compares the result with exactly this word to decide whether to warn, so the two must
    // change together.
    if (unmapped.empty())
        return "usable";
    std::string state = "usable (it cannot say " + std::to_string(unmapped.size()) + " of the syllables read:";
    // At most 20 syllables are written out, though the count is the full one: 23 give "cannot say
    // 23", the first 20 and an ellipsis; exactly 20 give no ellipsis.
    for (std::size_t i = 0; i < unmapped.size() && i < 20; ++i)
        state += " " + unmapped[i];
    return state + (unmapped.size() > 20 ? " …)" : ")");
}

// One line of --all and --check: ID, name, family, whether it can be used or
// why not, folder.
void ListFolder(const neural::VoiceFolder& voice, const std::optional<neural::VoiceCheck>& check, std::ostream& out)
{
    out << Shown(VoiceId(voice)) << '\t' << Shown(DisplayName(voice)) << '\t'
        << (voice.Recognised() ? neural::VoiceFamilyName(voice.family) : "-") << '\t';
    // The check is looked at only for a recognised folder. A recognised folder without one leaves
    // the state column empty; RunList fills it in before it comes here.
    if (!voice.Recognised())
        out << "not usable: " << Shown(FolderReason(voice));
    else if (check && check->usable)
        out << Shown(UsableState(*check));
    else if (check)
        out << "not usable: " << CheckReason(*check);
    out << '\t' << Shown(voice.path) << '\n';
}

int RunAdd(const VoicesOptions& options, std::ostream& out, std::ostream& messages)
{
    const std::string program = engine::SynthesisWorkerProgram();
    if (program.empty()) {
        messages << "tembrix-cli: voices cannot be added: the synthesis worker program that checks them is not "
                    "installed\n";
        return kExitNoEngine;
    }
    const std::string voicesFolder = neural::UserVoicesFolder();
    neural::VoiceAddOptions adding;
    adding.overwrite = options.overwrite;
    adding.check = [&](const neural::VoiceFolder& voice) { return Check(program, voice); };
    adding.interrupted = Interrupted;
    // The handler has to be in place before the work starts, or Ctrl-C would end the program at
    // once instead of letting AddVoice return Interrupted.
    CatchInterruptions();
    const neural::VoiceAdd added = neural::AddVoice(options.add, voicesFolder, adding);
    if (added.problem != neural::VoiceAddProblem::None) {
        messages << "tembrix-cli: " << AddFailure(added, options.add) << '\n';
        return AddStatus(added.problem);
    }
    // The cache is read after the adding, which can take long, so checks that another run stored
    // meanwhile are taken along when it is written back.
    neural::VoiceCheckCache cache = neural::VoiceCheckCache::Read(neural::VoiceCheckCachePath());
    cache.Keep(added.voice, added.check);
    WriteCache(cache, messages);
    out << "added the " << neural::VoiceFamilyName(added.voice.family) << " voice " << PathForDisplay(VoiceId(added.voice))
        << " (" << PathForDisplay(DisplayName(added.voice)) << ") in " << PathForDisplay(added.path) << '\n';
    if (const std::string state = UsableState(added.check); state != "usable")
        messages << "tembrix-cli: warning: " << PathForDisplay(VoiceId(added.voice)) << " is " << state << '\n';
    return kExitOk;
}

// --check checks every voice folder again; --all only those the cache has no
// check of for their files as they are.
int RunList(bool again, std::ostream& out, std::ostream& messages)
{
    const std::string program = engine::SynthesisWorkerProgram();
    // --check can do nothing without the worker. --all goes on, as unrecognised folders and kept
    // checks can still be listed, and reports the missing program at the end.
    if (program.empty() && again) {
        messages << "tembrix-cli: voices cannot be checked: the synthesis worker program is not installed\n";
        return kExitNoEngine;
    }
    neural::VoiceCheckCache cache = neural::VoiceCheckCache::Read(neural::VoiceCheckCachePath());
    bool changed = false;
    CatchInterruptions();
    for (const neural::VoiceFolder& voice : neural::FindVoiceFolders()) {
        std::optional<neural::VoiceCheck> check;
        if (voice.Recognised()) {
            if (!again)
                check = cache.Find(voice);
            if (!check) {
                check = Check(program, voice);
                // An interrupted check says nothing about the voice, so the loop ends before it is
                // kept or listed; folders already listed stay in the output.
                if (check->interrupted)
                    break;
                cache.Keep(voice, *check);
                changed = true;
            }
        }
        ListFolder(voice, check, out);
    }
    // What was checked before an interruption is kept.
    if (changed)
        WriteCache(cache, messages);
    if (const int signal = Interruption())
        return kExitInterrupted + signal;
    // Reached without a program only by --all, since --check returned at the top; the list is
    // already printed, yet the status tells that checks were not possible.
    if (program.empty()) {
        messages << "tembrix-cli: voices cannot be checked: the synthesis worker program is not installed\n";
        return kExitNoEngine;
    }
    return kExitOk;
}

}  // namespace

void FindNaturalVoicesAsTheCommandLineDoes()
{
    engine::NaturalVoiceSearch search;
    search.bound.reset();
    search.keepChecks = true;
    search.interrupted = Interrupted;
    // Interrupted is a plain function and the search refers to nothing of this scope, so the
    // engine can keep it after the return.
    engine::SetNaturalVoiceSearch(std::move(search));
}

std::vector<std::string> UnofferedNaturalVoices()
{
    const engine::NaturalVoiceList& found = engine::NaturalVoices();
    std::vector<std::string> notes;
    if (found.noWorker)
        notes.push_back("natural voices are not offered: " + WorkerProgramProblem(*found.noWorker));
    for (const neural::VoiceFolder& voice : found.unrecognised)
        notes.push_back(PathForDisplay(voice.path) + " is no natural voice: " + FolderReason(voice));
    for (const auto& [voice, check] : found.failed)
        notes.push_back("the natural voice " + PathForDisplay(VoiceId(voice)) + " cannot be used: " + CheckReason(check));
    for (const neural::VoiceFolder& voice : found.notChecked)
        notes.push_back("the natural voice " + PathForDisplay(VoiceId(voice)) +
                        " was not checked (stopped); tembrix-cli voices --check checks it");
    if (found.cacheError != 0)
        notes.push_back("the checks of natural voices could not be kept in " +
                        PathForDisplay(neural::VoiceCheckCachePath()) + " (" + SystemSays(found.cacheError) +
                        "); they will be made again");
    return notes;
}

std::string WhyNaturalVoiceIsNotOffered(const std::string& id)
{
    // rfind with position 0 can match only at the start, so this is a prefix test; ids of other
    // voices get no answer.
    if (id.rfind("neural:", 0) != 0)
        return {};
    const engine::NaturalVoiceList& found = engine::NaturalVoices();
    // The folder an id names: "neural:NAME", or "neural:NAME:SPEAKER".
    auto named = [&](const neural::VoiceFolder& voice) {
        const std::string own = VoiceId(voice);
        // The added colon keeps names apart that begin alike: for the folder anna, "neural:anna:2"
        // matches and "neural:annabel" does not.
        return id == own || id.rfind(own + ":", 0) == 0;
    };
    const std::string voice = "the natural voice " + PathForDisplay(id);
    for (const auto& [folder, check] : found.failed)
        if (named(folder))
            return voice + " cannot be used: " + CheckReason(check);
    for (const neural::VoiceFolder& folder : found.unrecognised)
        if (named(folder))
            return voice + " cannot be used: " + FolderReason(folder);
    for (const neural::VoiceFolder& folder : found.notChecked)
        if (named(folder))
            return voice + " was not checked";
    // Asked last, since a reason tied to the named folder tells more than one that applies to all
    // natural voices.
    if (found.noWorker)
        return "natural voices cannot be used: " + WorkerProgramProblem(*found.noWorker);
    return {};
}

bool AsksForNaturalVoices(const VoicesOptions& options)
{
    return !options.add.empty() || options.check || options.all;
}

int RunNaturalVoices(const VoicesOptions& options, std::ostream& out, std::ostream& messages)
{
    // Adding wins: with --add given, check and all are not looked at.
    if (!options.add.empty())
        return RunAdd(options, out, messages);
    // options.check becomes again, so --check together with --all checks every recognised folder
    // anew.
    return RunList(options.check, out, messages);
}

}  // namespace cli
