// Measures a natural voice as the synthesis workers will use it: loaded in
// processes of its own, read through the reading front end a clause at a time.
//
//   neural_bench FOLDER TEXT [ROUNDS]
//
// prints, for the voice in FOLDER and the text file TEXT (decoded as
// "打开txt文件" decodes it):
//   - the first sound of a preview: in a new process, the time to load the
//     runtime and the reading dictionary, to load the voice, and to have the
//     first clause of the preview (the text's first 20 characters) as
//     samples; then that clause again with the voice loaded (best of three);
//     with one thread of the ONNX Runtime and with two, twice each;
//   - for each split of the cores, workers × threads of the ONNX Runtime
//     (1 × 1, 1 × 2, 2 × 1, 2 × 2), the real-time factor of the whole text:
//     the workers load the voice, start together, and each reads every
//     n-th clause; the time from their start to the last one's end over the
//     length of the audio (the voice's samples and the pauses after each
//     clause at the usual rate); and each worker's peak resident memory with
//     the voice loaded and after reading. The splits take turns, ROUNDS
//     rounds (default 2), the median (the faster of two) counted.
//
// The workers are this program started again (neural_bench worker …), so
// that each one's memory is its own, as the synthesis workers' is.

#include "app/text/TextFileDecoding.h"
#include "engine/neural/NeuralSynthesizer.h"
#include "engine/neural/NeuralVoiceCheck.h"
#include "engine/synthesis/Pauses.h"
#include "reading/SharedDictionary.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kPreviewCharacters = 20;  // 试听字数 by default

double Now()
{
    // steady_clock is the system's monotonic clock: the same in every process.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::u16string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return DecodeTextFile(bytes.str());
}

// The kilobytes of a line of /proc/self/status ("VmHWM", "VmRSS").
long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0 && line.size() > std::string(key).size() &&
            line[std::string(key).size()] == ':')
            return std::atol(line.c_str() + std::string(key).size() + 1);
    return -1;
}

struct Loaded {
    std::shared_ptr<const reading::Reader> reader;
    std::unique_ptr<engine::neural::NeuralSynthesizer> voice;
    double frontEndSeconds = 0;  // the runtime and the reading dictionary
    double voiceSeconds = 0;
};

bool Load(const char* folder, int threads, Loaded& loaded)
{
    const double start = Now();
    const engine::neural::RuntimeLoad runtime = engine::neural::LoadNeuralRuntime();
    if (!runtime.Ok()) {
        std::fprintf(stderr, "neural_bench: the runtime cannot be used: %s %s\n", runtime.path.c_str(),
                     runtime.detail.c_str());
        return false;
    }
    const reading::SharedDictionaryLoad dictionary = reading::SharedDictionary();
    if (!dictionary.dictionary) {
        std::fprintf(stderr, "neural_bench: no reading dictionary\n");
        return false;
    }
    loaded.reader = std::make_shared<const reading::Reader>(dictionary.dictionary);
    const double voiceStart = Now();
    loaded.frontEndSeconds = voiceStart - start;
    const engine::Result<engine::neural::NeuralVoiceFiles> files = engine::neural::VoiceFilesIn(folder);
    if (!files.Ok()) {
        std::fprintf(stderr, "neural_bench: %s: %s\n", folder, files.GetError().detail.c_str());
        return false;
    }
    engine::neural::NeuralOptions options;
    options.threads = threads;
    auto voice = engine::neural::NeuralSynthesizer::Load(runtime.runtime, files.Value(), loaded.reader,
                                                         *dictionary.dictionary, options);
    if (!voice.Ok()) {
        std::fprintf(stderr, "neural_bench: %s: %s\n", voice.GetError().path.c_str(),
                     voice.GetError().detail.c_str());
        return false;
    }
    loaded.voice = std::move(voice.Value());
    loaded.voiceSeconds = Now() - voiceStart;
    return true;
}

// The voice's samples for one clause of `text`, read within it.
std::size_t SpeakClause(const engine::neural::NeuralSynthesizer& voice, std::u16string_view text,
                        const engine::TextClause& clause)
{
    const std::u16string_view piece = text.substr(clause.start, clause.end - clause.start);
    const std::size_t from = clause.start > 20 ? clause.start - 20 : 0;
    const std::u16string_view before = text.substr(from, clause.start - from);
    const std::u16string_view after = text.substr(clause.end, 20);
    const auto said = voice.Speak(piece, before, after, nullptr, 0, 1.0);
    std::size_t samples = 0;
    if (said.Ok())
        for (const auto& speech : said->speech)
            samples += speech.samples.size();
    return samples;
}

std::vector<engine::TextClause> ClausesOf(std::u16string_view text)
{
    std::vector<engine::TextClause> clauses;
    engine::TextClauses cut(text);
    for (engine::TextClause clause; cut.Next(clause);)
        clauses.push_back(clause);
    return clauses;
}

// neural_bench worker FOLDER TEXT THREADS PART PARTS: loads the voice, says
// "loaded" with its memory, waits for a line on its input, reads the clauses
// PART, PART + PARTS, … and says what it took.
int Worker(const char* folder, const char* textPath, int threads, std::size_t part, std::size_t parts)
{
    const std::u16string text = ReadText(textPath);
    Loaded loaded;
    if (!Load(folder, threads, loaded))
        return 1;
    std::printf("loaded %ld\n", StatusKilobytes("VmHWM"));
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go))
        return 1;
    const std::vector<engine::TextClause> clauses = ClausesOf(text);
    const int rate = loaded.voice->SampleRate();
    const double start = Now();
    std::size_t samples = 0, pauses = 0;
    for (std::size_t i = part; i < clauses.size(); i += parts) {
        samples += SpeakClause(*loaded.voice, text, clauses[i]);
        pauses += static_cast<std::size_t>(engine::PauseMilliseconds(clauses[i].pause)) * rate / 1000;
    }
    const double end = Now();
    std::printf("done %.6f %.6f %zu %zu %d %ld\n", start, end, samples, pauses, rate, StatusKilobytes("VmHWM"));
    return 0;
}

// neural_bench preview FOLDER TEXT THREADS: the first sound of a preview in a new process.
int Preview(const char* folder, const char* textPath, int threads)
{
    const double start = Now();
    const std::u16string text = ReadText(textPath).substr(0, kPreviewCharacters);
    Loaded loaded;
    if (!Load(folder, threads, loaded))
        return 1;
    const std::vector<engine::TextClause> clauses = ClausesOf(text);
    if (clauses.empty())
        return 1;
    const double firstStart = Now();
    const std::size_t samples = SpeakClause(*loaded.voice, text, clauses.front());
    const double cold = Now() - start;
    const double first = Now() - firstStart;
    double warm = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double again = Now();
        SpeakClause(*loaded.voice, text, clauses.front());
        warm = std::min(warm, Now() - again);
    }
    std::printf("preview, %d thread(s): first clause %zu samples (%.2f s of audio); new process to its samples %.3f s "
                "(runtime and dictionary %.3f s, voice %.3f s, the clause %.3f s); with the voice loaded %.3f s\n",
                threads, samples, static_cast<double>(samples) / loaded.voice->SampleRate(), cold, loaded.frontEndSeconds,
                loaded.voiceSeconds, first, warm);
    return 0;
}

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;  // its standard output
    int in = -1;          // its standard input
};

Child Start(const std::vector<std::string>& args)
{
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        std::exit(1);
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[0]), close(toChild[1]), close(fromChild[0]), close(fromChild[1]);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(toChild[0]), close(fromChild[1]);
    child.out = fdopen(fromChild[0], "r");
    child.in = toChild[1];
    return child;
}

struct SplitRun {
    double seconds = 0;
    double audio = 0;   // with the pauses
    double speech = 0;  // the voice's samples alone
    std::vector<long> loadedKb, peakKb;
};

bool RunSplit(const char* folder, const char* text, int workers, int threads, SplitRun& run)
{
    std::vector<Child> children;
    for (int i = 0; i < workers; ++i)
        children.push_back(Start({"neural_bench", "worker", folder, text, std::to_string(threads), std::to_string(i),
                                  std::to_string(workers)}));
    char line[256];
    for (Child& child : children) {
        long kb = 0;
        if (!std::fgets(line, sizeof line, child.out) || std::sscanf(line, "loaded %ld", &kb) != 1)
            return false;
        run.loadedKb.push_back(kb);
    }
    for (Child& child : children)
        (void)!write(child.in, "go\n", 3);
    double first = 1e18, last = 0, samples = 0, pauses = 0;
    int rate = 0;
    for (Child& child : children) {
        double start = 0, end = 0;
        std::size_t n = 0, quiet = 0;
        long kb = 0;
        if (!std::fgets(line, sizeof line, child.out) ||
            std::sscanf(line, "done %lf %lf %zu %zu %d %ld", &start, &end, &n, &quiet, &rate, &kb) != 6)
            return false;
        first = std::min(first, start);
        last = std::max(last, end);
        samples += n;
        pauses += quiet;
        run.peakKb.push_back(kb);
        fclose(child.out);
        close(child.in);
        int status = 0;
        waitpid(child.pid, &status, 0);
    }
    run.seconds = last - first;
    run.audio = (samples + pauses) / rate;
    run.speech = samples / rate;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::string(argv[1]) == "worker")
        return Worker(argv[2], argv[3], std::atoi(argv[4]), std::strtoul(argv[5], nullptr, 10),
                      std::strtoul(argv[6], nullptr, 10));
    if (argc == 5 && std::string(argv[1]) == "preview")
        return Preview(argv[2], argv[3], std::atoi(argv[4]));
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: neural_bench FOLDER TEXT [ROUNDS]\n");
        return 2;
    }
    const char* folder = argv[1];
    const char* text = argv[2];
    const int rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 2;
    std::printf("text: %zu UTF-16 units, %zu clauses\n", ReadText(text).size(), ClausesOf(ReadText(text)).size());
    std::fflush(stdout);
    // A new process each time, as choosing a voice starts a worker with it.
    for (const char* threads : {"1", "2", "1", "2"}) {
        Child preview = Start({"neural_bench", "preview", folder, text, threads});
        close(preview.in);
        char line[512];
        while (std::fgets(line, sizeof line, preview.out))
            std::fputs(line, stdout);
        fclose(preview.out);
        waitpid(preview.pid, nullptr, 0);
        std::fflush(stdout);
    }
    const std::pair<int, int> splits[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    std::map<std::pair<int, int>, std::vector<SplitRun>> runs;
    for (int round = 0; round < rounds; ++round)
        for (const auto& [workers, threads] : splits) {
            SplitRun run;
            if (!RunSplit(folder, text, workers, threads, run)) {
                std::fprintf(stderr, "neural_bench: a worker failed (%d x %d)\n", workers, threads);
                return 1;
            }
            std::string memory;
            for (std::size_t i = 0; i < run.loadedKb.size(); ++i)
                memory += (i ? ", " : "") + std::to_string(run.loadedKb[i] / 1024) + " MB loaded / " +
                          std::to_string(run.peakKb[i] / 1024) + " MB peak";
            std::printf("round %d, %d worker(s) x %d thread(s): %.2f s for %.1f s of audio (%.1f s of it speech), "
                        "real-time factor %.3f (%.3f of the speech alone); each worker %s\n",
                        round + 1, workers, threads, run.seconds, run.audio, run.speech, run.seconds / run.audio,
                        run.seconds / run.speech, memory.c_str());
            std::fflush(stdout);
            runs[{workers, threads}].push_back(run);
        }
    std::pair<int, int> fastest{};
    double best = 1e9;
    for (const auto& [split, list] : runs) {
        std::vector<double> factors;
        for (const SplitRun& run : list)
            factors.push_back(run.seconds / run.audio);
        std::sort(factors.begin(), factors.end());
        const double median = factors[(factors.size() - 1) / 2];
        std::printf("%d worker(s) x %d thread(s): real-time factor %.3f (median of %zu)\n", split.first, split.second,
                    median, factors.size());
        if (median < best)
            best = median, fastest = split;
    }
    std::printf("fastest: %d worker(s) x %d thread(s)\n", fastest.first, fastest.second);
    return 0;
}
