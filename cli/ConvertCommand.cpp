// `convert`: text files into audio files, as the save dialog saves them, from
// a terminal or a script.

#include "cli/Commands.h"
#include "cli/DictionaryReport.h"
#include "cli/Interruption.h"
#include "cli/OutputNames.h"
#include "cli/ProgressDisplay.h"
#include "cli/SpeechCatalog.h"

#include "app/text/TextFileReading.h"
#include "convert/job/SaveJob.h"
#include "platform/base/FileIdentity.h"
#include "platform/base/PathText.h"
#include "platform/base/Utf.h"
#include "platform/com/WinError.h"
#include "platform/sapi/EspeakEngine.h"
#include "platform/sapi/SynthesisWorkers.h"
#include "reading/SharedDictionary.h"
#include "speech/engine/FormatTable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <istream>
#include <mutex>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cli {

namespace {

// Why an input could not be converted, in words a user can act on.
std::string ReadFailure(const TextFileRead& read, const std::string& inputName)
{
    using Problem = TextFileRead::Problem;
    switch (read.problem) {
    case Problem::CannotRead:
        return "cannot read " + inputName + ": " + (read.error == EISDIR ? "it is a folder" : std::strerror(read.error));
    case Problem::NotRegular:
        return "cannot read " + inputName + ": it is not a regular file but a device, a pipe or a socket (use - to "
                                            "read a pipe)";
    case Problem::TooLarge: return "cannot read " + inputName + ": it is larger than 256 MB";
    case Problem::NotText: return inputName + " is not a text file";
    case Problem::Epub:
        return inputName + " is an EPUB book, which cannot be converted yet; save it as a text file first";
    case Problem::Interrupted:
    case Problem::None: break;
    }
    return {};
}

// Why a file could not be made where no such file or folder was found: the
// folder's own state, or the system's reason where the folder is there.
std::string NotFoundCause(const std::string& path)
{
    const std::string folder = FolderOf(path);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return "its folder " + PathForDisplay(folder) + " does not exist";
        return "its folder " + PathForDisplay(folder) + " cannot be used (" + std::strerror(errno) + ")";
    }
    if (!S_ISDIR(info.st_mode))
        return PathForDisplay(folder) + " is not a folder";
    return "the system does not let a file be made in " + PathForDisplay(folder) + " (" + std::strerror(ENOENT) + ")";
}

// Why the file at `path` (bytes) was not written whole, in words a user can act on.
std::string CauseOf(HRESULT status, const std::string& path)
{
    if (status == sapi::SPERR_SYNTHESIS_WORKER_FAILED)
        return "a synthesis worker process stopped unexpectedly; convert it again";
    if (status == SPERR_UNSUPPORTED_FORMAT)
        return "this output format cannot be written to a file; choose another with --format";
    switch (Win32ErrorFromStatus(status)) {
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return NotFoundCause(path);
    case ERROR_INVALID_NAME: return "the file system does not take this name";
    case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
    case ERROR_SHARING_VIOLATION: return "the file is in use";
    case ERROR_TOO_MANY_OPEN_FILES: return "too many files are open";
    case ERROR_NOT_ENOUGH_MEMORY: return "there is not enough memory";
    default: break;
    }
    char code[32];
    std::snprintf(code, sizeof code, "error 0x%08X", static_cast<unsigned>(status));
    return std::string("it could not be written (") + code + ")";
}

std::optional<sapi::AudioFileType> TypeNamed(const std::string& name)
{
    const std::pair<const char*, sapi::AudioFileType> types[] = {
        {"wav", sapi::AudioFileType::Wav},
        {"mp3", sapi::AudioFileType::Mp3},
        {"opus", sapi::AudioFileType::Opus},
        {"ogg", sapi::AudioFileType::OggVorbis},
        {"flac", sapi::AudioFileType::Flac},
    };
    for (const auto& [typeName, type] : types)
        if (name == typeName)
            return type;
    return std::nullopt;
}

// The save's report for a terminal: progress drawn by a thread that asks the
// voice how far it has got, and each file's result kept for the summary.
class ConsoleReport final : public SaveReport {
public:
    ConsoleReport(ISpVoice* voice, ProgressDisplay* display) : m_voice(voice), m_display(display)
    {
        m_thread = std::thread([this] { Watch(); });
    }

    ~ConsoleReport() override
    {
        {
            std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
        m_thread.join();
        if (m_display)
            m_display->Finish();
    }

    void StartLog(const CString&) override {}
    void AppendLog(const CString&) override {}
    void ScrollLog(int) override {}
    void BeginHandOver() override {}
    void EndHandOver() override {}
    void Progress(int done, int total) override
    {
        m_done = done;
        m_total = total;
    }
    void FileEnded(const CString& path, HRESULT status) override
    {
        const std::u16string& name = path.Str();
        const bool playlist = name.size() >= 5 && name.compare(name.size() - 5, 5, u".m3u8") == 0;
        if (!playlist && SUCCEEDED(status))
            ++m_files;
        if (FAILED(status))
            m_failures.push_back({PathFromUtf16(path.Str()), status});
    }
    bool StopRequested() const override { return Interruption() != 0; }

    struct Failure {
        std::string path;  // bytes, as the system names it
        HRESULT status;
    };
    const std::vector<Failure>& Failures() const { return m_failures; }
    int Files() const { return m_files; }

private:
    void Watch()
    {
        const auto start = std::chrono::steady_clock::now();
        bool purged = false;
        std::unique_lock lock(m_lock);
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_finished; })) {
            // The first Ctrl-C stops the speech; the save then closes its file.
            if (Interruption() != 0 && !purged) {
                m_voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
                purged = true;
            }
            if (!m_display || m_total <= 0)
                continue;
            long long done = m_done;
            SPVOICESTATUS status{};
            if (SUCCEEDED(m_voice->GetStatus(&status, nullptr)) && status.ulCurrentStream != 0)
                done += status.ulInputSentPos;
            m_display->Show(done, m_total,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }

    ISpVoice* m_voice;
    ProgressDisplay* m_display;
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    std::vector<Failure> m_failures;  // written by the saving thread, read after it
    int m_files = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_finished = false;
    std::thread m_thread;
};

// The voice as the main dialog would have it set up, or a failure for the user.
struct VoiceSetup {
    CComPtr<ISpVoice> voice;
    std::string error;
    int status = kExitOk;
    bool readsThroughFrontEnd = false;
};

constexpr const char* kNoThread =
    "the speech engine cannot start a thread: the system allows no more processes for this user (see ulimit -u)";

VoiceSetup SetUpVoice(const ConvertOptions& options)
{
    VoiceSetup setup;
    if (sapi::EspeakEngine::Instance().Initialize() == sapi::SPERR_NO_THREAD)
        return {nullptr, kNoThread, kExitNoEngine};
    const std::vector<VoiceEntry> voices = ListVoices();
    if (voices.empty())
        return {nullptr, "no voice is installed; install espeak-ng-data", kExitNoEngine};
    std::optional<VoiceEntry> voice = voices.front();
    if (!options.voice.empty() && !(voice = FindVoice(voices, options.voice)))
        return {nullptr, "there is no voice \"" + options.voice + "\"; `tembrix-cli voices` lists them", kExitUsage};
    const std::optional<int> code = FindFormat(options.format);
    if (!code)
        return {nullptr, "there is no format \"" + options.format + "\"; `tembrix-cli formats` lists them",
                kExitUsage};

    setup.readsThroughFrontEnd = voice->readsThroughFrontEnd;
    AudioFormat format;
    CComPtr<ISpAudio> audio;
    if (setup.voice.CoCreateInstance(CLSID_SpVoice) == sapi::SPERR_NO_THREAD)
        return {nullptr, kNoThread, kExitNoEngine};
    if (!setup.voice || FAILED(audio.CoCreateInstance(CLSID_SpAudioOut)) ||
        FAILED(FormatFromCode(*code, &format.formatId, &format.waveFormat)) ||
        FAILED(audio->SetFormat(format.formatId, format.waveFormat)) ||
        FAILED(setup.voice->SetOutput(audio, FALSE)) || FAILED(setup.voice->SetVoice(voice->token)) ||
        FAILED(setup.voice->SetRate(options.rate)) ||
        FAILED(setup.voice->SetVolume(static_cast<USHORT>(options.volume))))
        return {nullptr, "the speech engine cannot start; install espeak-ng-data", kExitNoEngine};
    return setup;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFolderWithFiles(const std::string& path)
{
    std::error_code error;
    return IsFolder(path) && !std::filesystem::is_empty(std::filesystem::path(path), error);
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
    std::optional<sapi::AudioFileType> chosenType;
    if (!options.type.empty() && !(chosenType = TypeNamed(options.type)))
        return fail("there is no file type \"" + options.type + "\"; use wav, mp3, opus, ogg or flac", kExitUsage);

    sapi::SetSynthesisJobs(options.jobs);
    VoiceSetup setup = SetUpVoice(options);
    if (!setup.voice)
        return fail(setup.error, setup.status);
    // What reads less well than it should is said once, and the conversion goes on.
    if (setup.readsThroughFrontEnd)
        if (const reading::SharedDictionaryLoad load = reading::SharedDictionary(); !load.dictionary)
            ReportDictionary(load.error, messages);
    if (sapi::SynthesisJobs() > 1 && !sapi::SynthesisWorkerProgram().empty() && !sapi::SynthesisWorkerProgramStarts())
        messages << "tembrix-cli: the synthesis worker program " << PathForDisplay(sapi::SynthesisWorkerProgram())
                 << " cannot start; converting on one core.\n";

    const bool split = options.split.has_value() || options.chapters;
    const bool terminal = isatty(STDERR_FILENO) == 1;
    CatchInterruptions();
    int status = kExitOk;
    for (const std::string& input : options.inputs) {
        if (Interruption())
            break;
        const std::string inputName = input == "-" ? std::string("standard input") : PathForDisplay(input);
        TextFileRead read = input == "-" ? ReadTextStream(STDIN_FILENO, [] { return Interruption() != 0; })
                                         : ReadTextFile(input);
        if (read.problem == TextFileRead::Problem::Interrupted)
            break;
        if (read.problem != TextFileRead::Problem::None) {
            fail(ReadFailure(read, inputName), kExitBadInput);
            status = std::max(status, kExitBadInput);
            continue;
        }
        if (read.text.find_first_not_of(u" \t\r\n\u3000") == std::u16string::npos) {
            fail(inputName + " holds no text to convert", kExitBadInput);
            status = std::max(status, kExitBadInput);
            continue;
        }

        // A named output file takes the type its extension says, as in the save dialog.
        sapi::AudioFileType type = chosenType.value_or(sapi::AudioFileType::Wav);
        if (!split && !manyInputs && !options.output.empty() && !chosenType)
            type = sapi::FileTypeOfName(PathToUtf16(options.output)).value_or(type);
        const std::string extension = split ? std::string() : Utf16ToUtf8(sapi::FileExtension(type));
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
        if (split && !options.overwrite && IsFolderWithFiles(path)) {
            refuse("the folder " + shownPath + " exists and is not empty; choose another with -o, or add --overwrite "
                                               "to write into it",
                   kExitUsage);
            continue;
        }

        SaveJob job;
        job.text = CString(std::move(read.text));
        job.voice = setup.voice;
        job.splitCount = options.split.value_or(1500);
        job.fileType = type;
        job.byChapter = options.chapters;
        job.album = CString(PathToUtf16(input == "-" ? TitleOf(path) : TitleOf(input)));
        const CString target(PathToUtf16(path));
        const CString baseName(PathToUtf16(LastNameOf(path)));

        // No file the conversion writes may be the text it converts.
        const std::vector<CString> targets = split ? SplitSaveTargets(job, target, baseName) : std::vector{target};
        const auto overwritesText = std::find_if(targets.begin(), targets.end(), [&](const CString& file) {
            return read.identity && IdentityOfPath(PathFromUtf16(file.Str())) == read.identity;
        });
        if (overwritesText != targets.end()) {
            refuse(Utf16ToUtf8(overwritesText->Str()) + " is the text being converted; choose another output with -o",
                   kExitUsage);
            continue;
        }
        if (split && mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(path))) {
            refuse("cannot create the folder " + shownPath + ": " +
                       (errno == EEXIST ? std::string("a file of that name exists") : std::strerror(errno)),
                   kExitOutputFailed);
            continue;
        }

        std::optional<ProgressDisplay> display;
        if (!options.quiet)
            display.emplace(messages, terminal, LastNameOf(inputName));
        std::vector<ConsoleReport::Failure> failures;
        int files = 0;
        {
            ConsoleReport report(setup.voice, display ? &*display : nullptr);
            if (split)
                SaveSplitFiles(job, target, baseName, report);
            else
                SaveOneFile(job, target, report);
            failures = report.Failures();
            files = report.Files();
        }

        if (!failures.empty()) {
            const ConsoleReport::Failure& first = failures.front();
            std::string line = PathForDisplay(first.path) + " was not saved whole: " + CauseOf(first.status, first.path);
            if (failures.size() > 1)
                line += " (and " + std::to_string(failures.size() - 1) + " further files were not saved)";
            fail(line, kExitOutputFailed);
            status = std::max(status, kExitOutputFailed);
        } else if (Interruption()) {
            fail("interrupted; " + shownPath + " holds the speech up to where it stopped", kExitOk);
        } else if (!options.quiet) {
            out << inputName << " -> " << shownPath;
            if (split)
                out << "/ (" << files << (files == 1 ? " file" : " files") << " and a playlist)";
            out << '\n';
        }
    }
    if (const int signal = Interruption())
        return kExitInterrupted + signal;
    return status;
}

}  // namespace cli
