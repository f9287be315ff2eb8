// Measures a natural voice through the program's own path, beside eSpeak NG's
// Mandarin voice in the same run:
//
//   natural_voice_bench FOLDER TEXT [ROUNDS [JOBS]]
//
// prints, for the voice in FOLDER and the text file TEXT (decoded as
// "打开txt文件" decodes it):
//   - the check of the folder, as the program makes it before offering the
//     voice (a throwaway worker loads it and says one sentence), median;
//   - the first sound of a preview after choosing the voice: from Speak of
//     the text's first 20 characters, to a device-like output, to its first
//     sound, with the workers of a voice just made (they start and load the
//     voice), then the best of three with them loaded;
//   - a save of the whole text into a WAV file at 22 kHz, as the save dialog
//     saves it with the engines the machine's cores and memory allow (or
//     JOBS, as --jobs gives them, for a machine of that many cores): its
//     time against the length of the audio (the real-time factor), median of
//     ROUNDS (default 3), each worker's peak memory, and eSpeak NG's save of
//     the same text in the same rounds, taking turns.

#include "app/text/TextFileDecoding.h"
#include "engine/files/AudioFile.h"
#include "engine/neural/VoiceCheck.h"
#include "engine/neural/VoiceFolders.h"
#include "engine/synthesis/SynthesisWorkers.h"
#include "engine/voice/NaturalVoices.h"
#include "engine/voice/Voice.h"
#include "platform/base/AvailableMemory.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kPreviewCharacters = 20;  // 试听字数 by default

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[(values.size() - 1) / 2];
}

std::u16string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return DecodeTextFile(bytes.str());
}

// An output that plays as a device does and notes when its first sound came.
class FirstSound final : public engine::Output {
public:
    explicit FirstSound(Clock::time_point start) : m_start(start) {}
    engine::Result<> PrepareForSpeech() override { return {}; }
    engine::Result<engine::OutputLayout> Layout() override { return engine::OutputLayout{22050, 1}; }
    engine::Result<> Write(const std::int16_t* frames, std::size_t count) override
    {
        if (m_seconds < 0 && std::any_of(frames, frames + count, [](std::int16_t s) { return s != 0; }))
            m_seconds = SecondsSince(m_start);
        return {};
    }
    engine::Result<> EndOfSpeech(bool) override { return {}; }
    engine::Result<> Status() override { return {}; }
    bool PlaysLive() const override { return true; }
    double Seconds() const { return m_seconds; }

private:
    Clock::time_point m_start;
    std::atomic<double> m_seconds{-1};
};

double PreviewSeconds(engine::Voice& voice, const std::u16string& text)
{
    auto output = std::make_shared<FirstSound>(Clock::now());
    if (!voice.Speak(text.substr(0, kPreviewCharacters), output).Ok() || !voice.WaitUntilDone().Ok())
        return -1;
    return output->Seconds();
}

// The peak resident memory of each worker this process runs, in megabytes.
std::vector<long> WorkersPeakMegabytes()
{
    std::vector<long> peaks;
    DIR* proc = opendir("/proc");
    for (dirent* entry; proc && (entry = readdir(proc));) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream status("/proc/" + pid + "/status");
        std::string name, ppid;
        long peak = -1;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Name:", 0) == 0)
                name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("PPid:", 0) == 0)
                ppid = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("VmHWM:", 0) == 0)
                peak = std::atol(line.c_str() + 6) / 1024;
        }
        if (name.rfind("tembrix-speech", 0) == 0 && ppid == std::to_string(getpid()))
            peaks.push_back(peak);
    }
    if (proc)
        closedir(proc);
    return peaks;
}

// Saves `text` into a 22 kHz WAV file with `voice` as it is set; the time,
// and the length of the audio in `audioSeconds`.
double SaveSeconds(engine::Voice& voice, const std::u16string& text, const std::string& path, double& audioSeconds)
{
    const auto start = Clock::now();
    {
        auto file = engine::AudioFile::Create(path, engine::FileType::Wav, engine::PcmFormat(22050, 16, 1));
        if (!file.Ok() || !voice.Speak(text, file.Value()).Ok())
            return -1;
    }
    if (!voice.WaitUntilDone().Ok())
        return -1;
    const double seconds = SecondsSince(start);
    SF_INFO info{};
    if (SNDFILE* wav = sf_open(path.c_str(), SFM_READ, &info)) {
        audioSeconds = static_cast<double>(info.frames) / info.samplerate;
        sf_close(wav);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: natural_voice_bench FOLDER TEXT [ROUNDS [JOBS]]\n");
        return 2;
    }
    const engine::neural::VoiceFolder folder = engine::neural::ExamineVoiceFolder(argv[1]);
    const std::u16string text = ReadText(argv[2]);
    const int rounds = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 3;
    engine::VoiceOptions options;
    options.synthesisJobs = argc == 5 ? static_cast<unsigned>(std::max(1, std::atoi(argv[4]))) : 0;
    const unsigned cores = options.synthesisJobs > 0 ? options.synthesisJobs : engine::SynthesisJobsForThisMachine();
    const std::string worker = engine::SynthesisWorkerProgram();
    if (!folder.Recognised() || worker.empty()) {
        std::fprintf(stderr, "natural_voice_bench: %s is no voice, or there is no worker program\n", argv[1]);
        return 1;
    }

    std::vector<double> checks;
    engine::neural::VoiceCheck check;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        check = engine::neural::CheckVoice(worker, folder.path, engine::kNaturalVoiceCheckLimit);
        checks.push_back(SecondsSince(start));
        if (!check.usable) {
            std::fprintf(stderr, "natural_voice_bench: the voice fails its check: %s\n", check.reason.c_str());
            return 1;
        }
    }
    std::printf("check of the voice folder: %.2f s (median of 3)\n", Median(checks));
    const engine::VoiceInfo natural = engine::VoicesOfFolder(folder, check.report).front();
    const engine::VoiceInfo mandarin = engine::InstalledVoices().front();
    const engine::NaturalVoiceSplit split = engine::SplitForNaturalVoice(
        natural.natural->modelBytes, options.synthesisJobs, engine::SynthesisJobsForThisMachine(),
        AvailableMemoryBytes());
    std::printf("voice: %s, %u Hz, models %.1f MB; %u engine(s): %u worker(s) x %u thread(s)\n", folder.name.c_str(),
                natural.natural->sampleRate, natural.natural->modelBytes / 1048576.0, cores, split.workers,
                split.threads);
    std::fflush(stdout);

    // The preview: a voice just made is one whose workers have not started.
    for (int i = 0; i < 2; ++i) {
        auto voice = engine::CreateVoice(options);
        if (!voice.Ok())
            return 1;
        voice.Value()->SetVoice(natural);
        const double first = PreviewSeconds(*voice.Value(), text);
        double loaded = 1e9;
        for (int again = 0; again < 3; ++again)
            loaded = std::min(loaded, PreviewSeconds(*voice.Value(), text));
        std::printf("preview: first sound %.2f s after choosing the voice, %.2f s with it loaded\n", first, loaded);
        std::fflush(stdout);
    }

    std::vector<double> naturalFactors, espeakFactors;
    std::vector<long> peaks;
    const std::string wav = "/tmp/natural_voice_bench-" + std::to_string(getpid()) + ".wav";
    for (int round = 0; round < rounds; ++round) {
        for (const engine::VoiceInfo* info : {&natural, &mandarin}) {
            auto voice = engine::CreateVoice(options);
            if (!voice.Ok())
                return 1;
            voice.Value()->SetVoice(*info);
            double audio = 0;
            const double seconds = SaveSeconds(*voice.Value(), text, wav, audio);
            if (seconds < 0 || audio <= 0)
                return 1;
            (info == &natural ? naturalFactors : espeakFactors).push_back(seconds / audio);
            if (info == &natural)
                peaks = WorkersPeakMegabytes();
            std::printf("round %d, %s: %.2f s for %.1f s of audio, real-time factor %.3f\n", round + 1,
                        info == &natural ? "natural voice" : "eSpeak NG", seconds, audio, seconds / audio);
            std::fflush(stdout);
        }
    }
    unlink(wav.c_str());
    std::string memory;
    for (long peak : peaks)
        memory += (memory.empty() ? "" : ", ") + std::to_string(peak) + " MB";
    std::printf("save: real-time factor %.3f for the natural voice, %.3f for eSpeak NG (medians of %d); each "
                "worker's peak memory %s\n",
                Median(naturalFactors), Median(espeakFactors), rounds, memory.c_str());
    return 0;
}
