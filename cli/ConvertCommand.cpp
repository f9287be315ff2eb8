// `convert`: text files into audio files, as the save dialog saves them, from
// a terminal or a script.

#include "cli/Commands.h"
#include "cli/ConsoleSave.h"
#include "cli/DictionaryReport.h"
#include "cli/FailureText.h"
#include "cli/Interruption.h"
#include "cli/OutputNames.h"
#include "cli/ResumeSettings.h"
#include "cli/SpeechCatalog.h"

#include "app/text/TextFileReading.h"
#include "engine/synthesis/SynthesisWorkers.h"
#include "engine/voice/Voice.h"
#include "platform/base/PathText.h"
#include "platform/base/Utf.h"
#include "reading/SharedDictionary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// The voice as the main dialog would have it set up, or a failure for the user.
struct VoiceSetup {
    std::shared_ptr<engine::Voice> voice;
    engine::AudioFormat format;
    std::string error;
    int status = kExitOk;
};

VoiceSetup SetUpVoice(const ConvertOptions& options)
{
    VoiceSetup setup;
    engine::VoiceOptions voiceOptions;
    voiceOptions.synthesisJobs = options.jobs;
    voiceOptions.pauseScale = options.pauseScale;
    engine::Result<std::shared_ptr<engine::Voice>> voice = engine::CreateVoice(voiceOptions);
    if (!voice.Ok()) {
        if (voice.GetError().failure == engine::Failure::NoThread)
            setup.error = "the speech engine cannot start a thread: the system allows no more processes for this "
                          "user (see ulimit -u)";
        else
            setup.error = "no voice is installed; install espeak-ng-data";
        setup.status = kExitNoEngine;
        return setup;
    }
    const std::vector<engine::VoiceInfo>& voices = engine::InstalledVoices();
    if (voices.empty())
        return {nullptr, {}, "no voice is installed; install espeak-ng-data", kExitNoEngine};
    std::optional<engine::VoiceInfo> chosen = voices.front();
    if (!options.voice.empty() && !(chosen = engine::FindVoice(options.voice)))
        return {nullptr, {}, "there is no voice \"" + options.voice + "\"; `tembrix-cli voices` lists them", kExitUsage};
    const std::optional<engine::AudioFormat> format = FindFormat(options.format);
    if (!format)
        return {nullptr, {}, "there is no format \"" + options.format + "\"; `tembrix-cli formats` lists them",
                kExitUsage};
    setup.voice = std::move(voice).Value();
    setup.voice->SetVoice(*chosen);
    setup.voice->SetRate(options.rate);
    (void)setup.voice->SetVolume(static_cast<unsigned>(options.volume));  // 0 to 100, checked by the parser
    setup.format = *format;
    return setup;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether `path` is a folder that holds anything. The record's temporary
// file alone, all that a conversion stopped as it began leaves, is removed:
// such a folder is empty.
bool IsFolderWithFiles(const std::string& path)
{
    if (!IsFolder(path))
        return false;
    const std::string leftover = PathFromUtf16(ResumeRecordTemporaryPath(PathToUtf16(path)));
    std::error_code error;
    std::vector<std::filesystem::path> names;
    for (std::filesystem::directory_iterator entries(path, error), end; !error && entries != end && names.size() < 2;
         entries.increment(error))
        names.push_back(entries->path().filename());
    if (error)
        return true;
    if (names.size() == 1 && names[0] == std::filesystem::path(leftover).filename())
        return ::unlink(leftover.c_str()) != 0;
    return !names.empty();
}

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
    auto failed = [&](const std::string& path, const engine::Error& error) {
        if (!first.empty())
            return true;
        first = PathForDisplay(path) + " was not saved whole: " + CauseOf(error, path);
        return false;
    };
    for (const FileEnd& file : summary.files)
        if (file.outcome != FileOutcome::Saved && failed(PathFromUtf16(file.path), file.error.value_or(engine::Error{})))
            ++audio;
    for (const FileEnd& file : summary.files)
        if (file.subtitles && !file.subtitles->result.Ok() &&
            failed(PathFromUtf16(file.subtitles->path), file.subtitles->result.GetError()))
            ++subtitles;
    if (summary.playlist && !summary.playlist->result.Ok())
        playlist = failed(PathFromUtf16(summary.playlist->path), summary.playlist->result.GetError());
    if (!summary.record.Ok()) {
        const std::string path = summary.record.GetError().path;
        if (first.empty())
            first = "the record to resume by, " + PathForDisplay(path) +
                    ", could not be kept: " + CauseOf(summary.record.GetError(), path);
        else
            record = true;
    }
    std::vector<std::string> others;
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
    return first + " (and " + ListedInWords(others) +
           (others.size() == 1 && audio + subtitles <= 1 ? " was" : " were") + " not saved)";
}

}  // namespace

int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& messages)
{
    auto fail = [&](const std::string& text, int status) {
        messages << "tembrix-cli: " << text << ".\n";
        return status;
    };
    const bool manyInputs = options.inputs.size() > 1;
    const bool readsStandardInput =
        std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end();
    if (readsStandardInput && (manyInputs || options.output.empty()))
        return fail("standard input (-) must be the only input, and needs -o to name the output", kExitUsage);
    if (manyInputs && !options.output.empty() && !IsFolder(options.output))
        return fail("with several inputs, -o must be an existing folder; " + options.output + " is not one",
                    kExitUsage);
    const bool split = options.split.has_value() || options.chapters;
    if (options.resume && !split)
        return fail("--resume goes on with a conversion into numbered files; add --split or --chapters as it had",
                    kExitUsage);
    std::optional<engine::FileType> chosenType;
    if (!options.type.empty() && !(chosenType = engine::FileTypeNamed(options.type)))
        return fail("there is no file type \"" + options.type + "\"; use " + FileTypeNames(), kExitUsage);

    VoiceSetup setup = SetUpVoice(options);
    if (!setup.voice)
        return fail(setup.error, setup.status);
    // What reads less well than it should is said once, and the conversion goes on.
    if (setup.voice->CurrentVoice().readsThroughFrontEnd)
        if (const reading::SharedDictionaryLoad load = reading::SharedDictionary(); !load.dictionary)
            ReportDictionary(load.error, messages);
    const unsigned jobs = options.jobs > 0 ? options.jobs : engine::SynthesisJobsForThisMachine();
    const std::string workerProgram = engine::SynthesisWorkerProgram();
    if (jobs > 1 && !workerProgram.empty())
        if (const std::string problem = WorkerProgramProblem(engine::CheckSynthesisWorkerProgram(workerProgram));
            !problem.empty())
            messages << "tembrix-cli: " << problem << "; converting on one core.\n";

    // The dictionaries every input shares are read, and their bad lines told,
    // once before the first.
    CommandDictionaries dictionaries(options.dictionaries, reading::SharedDictionary().dictionary);
    std::shared_ptr<const reading::UserDictionary> words;
    if (!dictionaries.For({}, messages, words))
        return kExitBadInput;

    const bool terminal = isatty(STDERR_FILENO) == 1;
    CatchInterruptions();
    int status = kExitOk;
    for (const std::string& input : options.inputs) {
        if (Interruption())
            break;
        const std::string inputName = input == "-" ? std::string("standard input") : PathForDisplay(input);
        const DamagedParts damaged = options.allowDamaged ? DamagedParts::LeaveOut : DamagedParts::Refuse;
        TextFileRead read = input == "-" ? ReadTextStream(STDIN_FILENO, [] { return Interruption() != 0; }, damaged)
                                         : ReadTextFile(input, damaged);
        if (read.problem == TextFileRead::Problem::Interrupted)
            break;
        if (read.problem != TextFileRead::Problem::None) {
            fail(ReadFailure(read, inputName), kExitBadInput);
            status = std::max(status, kExitBadInput);
            continue;
        }
        // What is missing from the text is said even with --quiet.
        for (const std::string& warning : ReadWarnings(read, inputName))
            messages << "tembrix-cli: " << warning << ".\n";
        if (read.text.find_first_not_of(u" \t\r\n\u3000") == std::u16string::npos) {
            fail(inputName + " holds no text to convert", kExitBadInput);
            status = std::max(status, kExitBadInput);
            continue;
        }

        // A named output file takes the type its extension says, as in the save dialog.
        engine::FileType type = chosenType.value_or(engine::FileType::Wav);
        if (!split && !manyInputs && !options.output.empty() && !chosenType)
            type = engine::FileTypeOfName(PathToUtf16(options.output)).value_or(type);
        const std::string extension = split ? std::string() : Utf16ToUtf8(engine::InfoOf(type).extension);
        // Paths are bytes from here to the system; only messages show them as text.
        const std::string path = OutputPathFor(input, options.output, manyInputs && !options.output.empty(), extension);
        const std::string shownPath = PathForDisplay(path);
        auto refuse = [&](const std::string& text, int exitStatus) {
            fail(text, exitStatus);
            status = std::max(status, exitStatus);
        };
        if (!split && IsFolder(path)) {
            refuse(shownPath + " is a folder; name a file for the output, or use --split or --chapters to write "
                               "numbered files into a folder",
                   kExitUsage);
            continue;
        }
        if (split && !options.overwrite && !options.resume && IsFolderWithFiles(path)) {
            // An output that may not be written over is an output problem, not a wrong command line.
            refuse("the folder " + shownPath + " exists and is not empty; choose another with -o, or add --overwrite "
                                               "to write into it",
                   kExitOutputFailed);
            continue;
        }

        // A dictionary named on the command line that can no longer be read
        // stops this input, as it stopped the command before the first.
        if (!dictionaries.For(input == "-" ? std::string() : input, messages, words)) {
            status = std::max(status, kExitBadInput);
            continue;
        }
        if (!options.quiet && words)
            for (const reading::UserDictionarySource& source : words->Sources())
                messages << "tembrix-cli: reading " << inputName << " with " << PathForDisplay(source.path) << " ("
                         << source.entries << (source.entries == 1 ? " entry" : " entries") << ")\n";

        SaveRequest request;
        request.text = std::move(read.text);
        request.voice = setup.voice;
        request.userWords = words;
        request.format = setup.format;
        request.kind = split ? SaveKind::NumberedFiles : SaveKind::OneFile;
        request.destination = PathToUtf16(path);
        request.baseName = PathToUtf16(LastNameOf(path));
        request.splitCount = options.split.value_or(1500);
        request.byChapter = options.chapters;
        request.fileType = type;
        request.album = PathToUtf16(input == "-" ? TitleOf(path) : TitleOf(input));
        request.textFile = read.identity;
        for (const EpubChapter& chapter : read.chapters)
            request.bookChapters.push_back({chapter.start, chapter.title});
        request.bookTitle = read.title;
        request.bookAuthor = read.author;
        request.subtitles = options.subtitles == "srt"   ? SubtitleFormat::Srt
                            : options.subtitles == "lrc" ? SubtitleFormat::Lrc
                                                         : SubtitleFormat::None;
        if (split) {
            request.recordSettings = ConversionSettings(options, request);
            // Only a folder that holds files has anything to resume.
            if (options.resume && IsFolderWithFiles(path)) {
                if (const std::optional<ResumeRefused> refusal =
                        ResumeRefusal(shownPath, request.destination, request.recordSettings, request.resumeFrom)) {
                    refuse(refusal->message, refusal->status);
                    continue;
                }
            }
        }

        std::optional<ProgressDisplay> display;
        if (!options.quiet)
            display.emplace(messages, terminal, LastNameOf(inputName));
        const SaveSummary summary = RunConsoleSave(std::move(request), display ? &*display : nullptr);

        const std::string failure = SaveFailures(summary);
        if (summary.refusedTarget) {
            refuse(PathForDisplay(PathFromUtf16(*summary.refusedTarget)) +
                       " is the text being converted; choose another output with -o",
                   kExitUsage);
        } else if (!summary.folder.Ok()) {
            const int error = summary.folder.GetError().systemError;
            refuse("cannot create the folder " + shownPath + ": " +
                       (error == EEXIST ? std::string("a file of that name exists") : std::strerror(error)),
                   kExitOutputFailed);
        } else if (!failure.empty()) {
            refuse(failure, kExitOutputFailed);
        } else if (summary.stopped) {
            fail("interrupted; " + shownPath + " holds the speech up to where it stopped", kExitOk);
        } else if (!options.quiet) {
            const int files = summary.FilesSaved();
            const auto kept = std::count_if(summary.files.begin(), summary.files.end(),
                                            [](const FileEnd& file) { return file.kept; });
            out << inputName << " -> " << shownPath;
            if (split) {
                out << "/ (" << files << (files == 1 ? " file" : " files");
                if (kept > 0)
                    out << ", " << kept << " kept from the run resumed,";
                out << " and a playlist)";
            }
            out << '\n';
        }
    }
    if (const int signal = Interruption())
        return kExitInterrupted + signal;
    return status;
}

}  // namespace cli
