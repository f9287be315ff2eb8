// `convert`: text files into audio files, as the save dialog saves them, from
// a terminal or a script.

#include "cli/Commands.h"
#include "cli/ConsoleSave.h"
#include "cli/DictionaryReport.h"
#include "cli/FailureText.h"
#include "cli/Interruption.h"
#include "cli/NaturalVoiceNotes.h"
#include "cli/OutputNames.h"
#include "cli/OutputPlan.h"
#include "cli/ResumeSettings.h"
#include "cli/SaveReport.h"
#include "cli/SpeechCatalog.h"

#include "app/text/CoverFiles.h"
#include "app/text/TextFileReading.h"
#include "convert/job/TextToSave.h"
#include "engine/synthesis/SynthesisWorkers.h"
#include "engine/voice/Voice.h"
#include "platform/base/PathText.h"
#include "platform/base/Utf.h"
#include "reading/SharedDictionary.h"

#include <algorithm>
#include <ostream>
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
    if (!options.voice.empty() && !(chosen = engine::FindVoice(options.voice))) {
        if (Interruption())
            return {nullptr, {}, "stopped while the natural voices were checked", kExitInterrupted + Interruption()};
        if (const std::string why = WhyNaturalVoiceIsNotOffered(options.voice); !why.empty())
            return {nullptr, {}, why, kExitNoEngine};
        return {nullptr, {}, "there is no voice \"" + options.voice + "\"; `tembrix-cli voices` lists them", kExitUsage};
    }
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

// Says why the command or an input does not go on; returns its exit status.
int Refuse(const Refusal& refusal, std::ostream& messages)
{
    if (!refusal.message.empty())
        messages << "tembrix-cli: " << refusal.message << ".\n";
    return refusal.status;
}

// Why the options cannot be carried out whatever the inputs hold, or none
// when they can.
std::optional<Refusal> CheckOptions(const ConvertOptions& options)
{
    const bool manyInputs = options.inputs.size() > 1;
    const bool readsStandardInput =
        std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end();
    if (readsStandardInput && (manyInputs || options.output.empty()))
        return Refusal{"standard input (-) must be the only input, and needs -o to name the output", kExitUsage};
    if (manyInputs && !options.output.empty() && !IsFolder(options.output))
        return Refusal{"with several inputs, -o must be an existing folder; " + options.output + " is not one",
                       kExitUsage};
    if (options.resume && !SplitsIntoFiles(options))
        return Refusal{"--resume goes on with a conversion into numbered files; add --split or --chapters as it had",
                       kExitUsage};
    if (!options.type.empty() && !engine::FileTypeNamed(options.type))
        return Refusal{"there is no file type \"" + options.type + "\"; use " + FileTypeNames(), kExitUsage};
    return std::nullopt;
}

// What reads less well than it should is said once, and the conversion goes
// on: the reading dictionary missing, or the worker program unable to start
// or of another build.
void ReportShortcomings(const ConvertOptions& options, const engine::Voice& voice, std::ostream& messages)
{
    if (voice.CurrentVoice().readsThroughFrontEnd)
        if (const reading::SharedDictionaryLoad load = reading::SharedDictionary(); !load.dictionary)
            ReportDictionary(load.error, messages);
    const unsigned jobs = options.jobs > 0 ? options.jobs : engine::SynthesisJobsForThisMachine();
    const std::string workerProgram = engine::SynthesisWorkerProgram();
    if (jobs > 1 && !workerProgram.empty())
        if (const std::string problem = WorkerProgramProblem(engine::CheckSynthesisWorkerProgram(workerProgram));
            !problem.empty())
            messages << "tembrix-cli: " << problem << "; converting on one core.\n";
}

// The conversion of the command's inputs, one after another: what they
// share, and the steps each goes through. Each step goes on, or ends the
// input with a refusal.
class Conversion {
public:
    Conversion(const ConvertOptions& options, VoiceSetup setup, std::ostream& out, std::ostream& messages)
        : m_options(options),
          m_setup(std::move(setup)),
          m_chosenType(options.type.empty() ? std::nullopt : engine::FileTypeNamed(options.type)),
          m_dictionaries(options.dictionaries, reading::SharedDictionary().dictionary),
          m_terminal(isatty(STDERR_FILENO) == 1),
          m_out(out),
          m_messages(messages)
    {
    }

    // Reads the dictionaries every input shares, and tells their bad lines,
    // once before the first input; false when one cannot be read.
    bool ReadSharedDictionaries() { return m_dictionaries.For({}, m_messages, m_words); }

    // Converts `input` ("-" for standard input); returns the exit status it
    // calls for.
    int Convert(const std::string& input)
    {
        const std::string inputName = input == "-" ? std::string("standard input") : PathForDisplay(input);
        TextFileRead read;
        if (const std::optional<Refusal> refusal = ReadInput(input, inputName, read))
            return Refuse(*refusal, m_messages);
        const OutputPlan plan = PlanOutput(m_options, input, m_chosenType);
        if (const std::optional<Refusal> refusal = OutputRefusal(m_options, plan))
            return Refuse(*refusal, m_messages);
        if (const std::optional<Refusal> refusal = UseDictionaries(input, inputName))
            return Refuse(*refusal, m_messages);
        SaveRequest request = RequestFor(input, std::move(read), plan);
        TellCover(request.cover, inputName);
        if (const std::optional<Refusal> refusal = PlanResume(plan, request))
            return Refuse(*refusal, m_messages);
        std::optional<ProgressDisplay> display;
        if (!m_options.quiet)
            display.emplace(m_messages, m_terminal, LastNameOf(inputName));
        const SaveSummary summary = RunConsoleSave(std::move(request), display ? &*display : nullptr);
        return ReportSave(summary, inputName, plan, m_options.quiet, m_out, m_messages);
    }

private:
    // Reads the text of `input` into `read`: a file or a stream that cannot
    // be read, or holds no text, is refused; what is missing from a text is
    // said even with --quiet. An interrupted read ends the input quietly.
    std::optional<Refusal> ReadInput(const std::string& input, const std::string& inputName, TextFileRead& read) const
    {
        const DamagedParts damaged = m_options.allowDamaged ? DamagedParts::LeaveOut : DamagedParts::Refuse;
        read = input == "-" ? ReadTextStream(STDIN_FILENO, [] { return Interruption() != 0; }, damaged)
                            : ReadTextFile(input, damaged);
        if (read.file == WholeFileProblem::Interrupted)
            return Refusal{{}, kExitOk};
        if (read.problem != TextFileRead::Problem::None)
            return Refusal{ReadFailure(read, inputName), kExitBadInput};
        for (const std::string& warning : ReadWarnings(read, inputName))
            m_messages << "tembrix-cli: " << warning << ".\n";
        if (read.text.find_first_not_of(u" \t\r\n\u3000") == std::u16string::npos)
            return Refusal{inputName + " holds no text to convert", kExitBadInput};
        return std::nullopt;
    }

    // The user's dictionaries for `input`, and which are read, unless quiet.
    // A dictionary named on the command line that can no longer be read
    // stops this input, as it stopped the command before the first.
    std::optional<Refusal> UseDictionaries(const std::string& input, const std::string& inputName)
    {
        if (!m_dictionaries.For(input == "-" ? std::string() : input, m_messages, m_words))
            return Refusal{{}, kExitBadInput};
        if (!m_options.quiet && m_words)
            for (const reading::UserDictionarySource& source : m_words->Sources())
                m_messages << "tembrix-cli: reading " << inputName << " with " << PathForDisplay(source.path) << " ("
                           << source.entries << (source.entries == 1 ? " entry" : " entries") << ")\n";
        return std::nullopt;
    }

    // The cover of `input`: the one named on the command line, else the
    // book's own, else the image beside a text file.
    std::optional<BookCover> CoverOf(const std::string& input, TextFileRead& read) const
    {
        if (m_options.noCover)
            return std::nullopt;
        if (!m_options.cover.empty())
            return ReadCoverFile(m_options.cover);
        if (read.epub || input == "-")
            return std::move(read.cover);
        return CoverBesideText(input);
    }

    // Which cover the files carry, unless quiet, and why the one found is
    // left out; one the user named is told of even with --quiet.
    void TellCover(const SaveCover& cover, const std::string& inputName) const
    {
        if (cover.use == CoverUse::Used && !m_options.quiet)
            m_messages << "tembrix-cli: the cover of " << inputName << " is " << PathForDisplay(cover.origin) << "\n";
        if (const std::string leftOut = CoverLeftOut(cover); !leftOut.empty() && (!m_options.quiet || !m_options.cover.empty()))
            m_messages << "tembrix-cli: warning: " << leftOut << ".\n";
    }

    // The save of the text `read` from `input` into `plan`.
    SaveRequest RequestFor(const std::string& input, TextFileRead read, const OutputPlan& plan) const
    {
        std::optional<BookCover> cover = CoverOf(input, read);
        SaveRequest request = SaveRequestFor(
            {std::move(read.text), PathToUtf16(input == "-" ? TitleOf(plan.path) : TitleOf(input)), read.identity,
             std::move(read.title), std::move(read.author), std::move(read.chapters), std::move(cover), read.epub},
            m_setup.voice, m_words, m_setup.format);
        if (m_options.title)
            request.bookTitle = Utf8ToUtf16Replacing(*m_options.title);
        if (m_options.author)
            request.bookAuthor = Utf8ToUtf16Replacing(*m_options.author);
        request.kind = plan.split ? SaveKind::NumberedFiles : SaveKind::OneFile;
        request.destination = PathToUtf16(plan.path);
        request.baseName = PathToUtf16(LastNameOf(plan.path));
        request.splitCount = m_options.split.value_or(1500);
        request.byChapter = m_options.chapters;
        request.fileType = plan.type;
        // --jobs counts the encoders of a file as it counts the engines.
        request.encoderThreads = m_options.jobs;
        request.subtitles = m_options.subtitles == "srt"   ? SubtitleFormat::Srt
                            : m_options.subtitles == "lrc" ? SubtitleFormat::Lrc
                                                           : SubtitleFormat::None;
        return request;
    }

    // What a split's record keeps of `request`, and with --resume the files
    // an earlier run finished; a resume that cannot go on is refused.
    std::optional<Refusal> PlanResume(const OutputPlan& plan, SaveRequest& request) const
    {
        if (!plan.split)
            return std::nullopt;
        request.recordSettings = ConversionSettings(m_options, request);
        // Only a folder that holds files has anything to resume.
        if (m_options.resume && IsFolderWithFiles(plan.path))
            if (const std::optional<ResumeRefused> refusal =
                    ResumeRefusal(plan.shownPath, request.destination, request.recordSettings, request.resumeFrom))
                return Refusal{refusal->message, refusal->status};
        return std::nullopt;
    }

    const ConvertOptions& m_options;
    const VoiceSetup m_setup;
    const std::optional<engine::FileType> m_chosenType;
    CommandDictionaries m_dictionaries;
    std::shared_ptr<const reading::UserDictionary> m_words;
    const bool m_terminal;
    std::ostream& m_out;
    std::ostream& m_messages;
};

}  // namespace

int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& messages)
{
    if (const std::optional<Refusal> refusal = CheckOptions(options))
        return Refuse(*refusal, messages);
    // From here on Ctrl-C stops cleanly: the checks of natural voices that
    // finding the voice may make, and then each input.
    CatchInterruptions();
    VoiceSetup setup = SetUpVoice(options);
    if (!setup.voice)
        return Refuse({setup.error, setup.status}, messages);
    ReportShortcomings(options, *setup.voice, messages);
    Conversion conversion(options, std::move(setup), out, messages);
    if (!conversion.ReadSharedDictionaries())
        return kExitBadInput;
    int status = kExitOk;
    for (const std::string& input : options.inputs) {
        if (Interruption())
            break;
        status = std::max(status, conversion.Convert(input));
    }
    if (const int signal = Interruption())
        return kExitInterrupted + signal;
    return status;
}

}  // namespace cli
