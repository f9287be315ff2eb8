// tembrix-speech-worker: one eSpeak NG engine in a process of its own, so that
// a voice can synthesise several pieces of a long text at once (the engine
// keeps its state in globals, so one process can run only one). It reads
// requests on descriptor 0, a socket its parent made, and answers on the same
// descriptor; it ends when the parent closes the socket or dies.
//
// eSpeak NG carries a little state from one text it reads to the next, in
// variables of its own that nothing resets but a new process (the phase of
// its pitch flutter among them); it shifts the timing of everything after by
// a few samples at every voiced sound. So this process only starts the engine
// and loads voices, and reads nothing itself: each text is read by a process
// forked from it, a reader, with the engine as it was before any text, and a
// text sounds the same whatever was read before it. The reader takes the
// text's requests from the parent and answers them itself; the first request
// of the next text it hands back to this process, which forks the reader of
// that text. A reader costs a few
// milliseconds of processor time (the fork, and the pages of the engine it
// writes to); starting the engine and loading a voice, which the readers
// inherit, would cost tens.
//
// A natural voice's text is read here, not by a reader: its model is loaded
// once and kept for the texts after it (loading takes seconds), and the
// ONNX Runtime it runs on keeps threads that a forked process would not
// have. Such a text sounds different on every reading anyway, as the runtime
// draws its noise anew each time. The Latin words it says with eSpeak NG's
// English voice then leave this process's engine a little changed for the
// readers forked after; a worker that reads a natural voice's text in one
// conversion reads no other voice's.

#include "engine/BuildIdentity.h"
#include "engine/neural/NeuralVoiceCheck.h"
#include "engine/neural/NeuralVoiceHost.h"
#include "engine/synthesis/EspeakEngine.h"
#include "engine/synthesis/PartSynthesis.h"
#include "engine/synthesis/SynthesisProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The ONNX Runtime, loaded to check a natural voice, keeps what it learns of
// the processor for the life of the process in memory it never frees, and the
// eSpeak NG built into the runtime's library the voice it was set to for
// Kokoro's English: not leaks of ours, in a build with the address sanitizer,
// and no reason for the check to fail there.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libonnxruntime.so\nleak:libsherpa-onnx-c-api.so\n";
}

namespace {

constexpr std::size_t kBlockSamples = 65536;  // about three seconds

// How the parts of a request are said: by eSpeak NG, part after part, or by
// the natural voice this process keeps loaded.
using Say = std::function<engine::Result<>(const std::vector<engine::SynthesisPart>&,
                                           const engine::EspeakEngine::AudioCallback&)>;

engine::Result<> SayWithEspeak(const std::vector<engine::SynthesisPart>& parts,
                               const engine::EspeakEngine::AudioCallback& onAudio)
{
    for (const engine::SynthesisPart& part : parts)
        if (engine::Result<> result = engine::SynthesizePart(part, onAudio); !result.Ok())
            return result;
    return {};
}

// Synthesises the parts of a request and sends their audio and the result on
// `channel`; false when the other end has gone. The audio gathers in `block`,
// kept from one request to the next at its size, so that the many short
// pieces of a text (a clause each) do not each grow it afresh.
bool Answer(int channel, const std::vector<engine::SynthesisPart>& parts, std::vector<std::int16_t>& block,
            const Say& say = SayWithEspeak)
{
    bool parentGone = false;
    // The engine gives 50 ms at a time; the audio is sent in blocks of a few
    // seconds, so that the parent is woken a few times a piece rather than
    // hundreds.
    block.clear();
    auto send = [&] {
        parentGone = parentGone || !engine::WriteAudioReply(channel, block.data(), block.size());
        block.clear();
        return !parentGone;
    };
    const engine::Result<> result = say(parts, [&](const std::int16_t* samples, std::size_t count) {
        block.insert(block.end(), samples, samples + count);
        return block.size() < kBlockSamples || send();
    });
    if (parentGone)
        return false;
    // The last audio and the end go in one write, so that the parent is
    // woken once for both.
    return engine::WriteLastAudioAndEndReply(channel, block.data(), block.size(), result);
}

// A reader: answers `first`, then the requests on `channel` as they come,
// until the input ends or a request starts another text. That request is
// handed back on `handBack` for a reader of its own. The process's exit
// status.
int Serve(int channel, int handBack, const std::vector<engine::SynthesisPart>& first)
{
    std::vector<std::int16_t> block;
    block.reserve(kBlockSamples);
    if (!Answer(channel, first, block))
        return 0;
    for (;;) {
        bool endOfInput = false;
        bool startsText = false;
        const auto request = engine::ReadRequest(channel, endOfInput, startsText);
        if (endOfInput)
            return 0;
        if (!request)
            return 1;  // not a request: the parent counts the worker as failed
        if (startsText)
            return engine::WriteRequest(handBack, *request, true) ? 0 : 1;
        if (!Answer(channel, *request, block))
            return 0;
    }
}

// What became of a reader: the request it handed back, if any, and how it
// ended, as waitpid tells it.
struct ReaderEnd {
    std::optional<std::vector<engine::SynthesisPart>> handedBack;
    int status = 0;
};

// Ends this process as the reader ended, so that the parent learns how: with
// its exit status, or by its signal (a crash, or someone's kill).
[[noreturn]] void EndAsReader(int status)
{
    if (WIFSIGNALED(status)) {
        const int number = WTERMSIG(status);
        // The reader has left its core already, if any is kept.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::signal(number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(number);
    }
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// Forks a reader for the text that `first` starts, with the engine as it is
// now, and waits for it to end. It answers on `channel` itself, so that the
// pieces the parent sends ahead reach it without a stop here. Nothing when
// no process can be forked.
std::optional<ReaderEnd> RunReader(int channel, const std::vector<engine::SynthesisPart>& first)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return std::nullopt;
    const pid_t self = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A reader ends with this process, as this one ends with the program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != self)
            _exit(0);
        close(ends[0]);
        _exit(Serve(channel, ends[1], first));
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return std::nullopt;
    }
    ReaderEnd end;
    bool endOfInput = false;
    bool startsText = false;
    end.handedBack = engine::ReadRequest(ends[0], endOfInput, startsText);
    if (endOfInput)
        end.handedBack.reset();
    close(ends[0]);
    while (waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
}

// --check-voice FOLDER: loads the natural voice in FOLDER and has it say one
// sentence. Exit status 0 when it said something, with its figures on
// standard output; otherwise one line of reason on standard error and status
// 1. A broken model may end this process by the runtime's own exit or a
// signal instead, which is what the caller reads then: nothing here guards
// against that, as this process is thrown away after the check.
int CheckVoice(const std::string& folder)
{
    const engine::Result<engine::neural::NeuralCheck> check = engine::neural::CheckNeuralVoice(folder);
    if (!check.Ok()) {
        const engine::Error& error = check.GetError();
        std::string reason = error.detail.empty() ? "the voice cannot be used" : error.detail;
        if (!error.path.empty())
            reason += ": " + error.path;
        reason += "\n";
        (void)!write(2, reason.data(), reason.size());
        return 1;
    }
    std::string report = "samples " + std::to_string(check->samples) + "\nsample-rate " +
                         std::to_string(check->sampleRate) + "\nspeakers " + std::to_string(check->speakers) +
                         "\nunmapped";
    for (const std::string& syllable : check->unmappedSyllables)
        report += " " + syllable;
    report += "\n";
    (void)!write(1, report.data(), report.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--check-voice")
        return CheckVoice(argv[2]);
    // The parent passes its process id; a worker whose parent is already
    // gone, or goes later, ends at once rather than outlive the program.
    if (argc != 2) {
        static const char usage[] = "tembrix-speech-worker is started by Tembrix, not by hand.\n";
        (void)!write(2, usage, sizeof usage - 1);
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (std::to_string(getppid()) != argv[1])
        return 0;
    // Ctrl-C in a terminal reaches the whole process group, and a service
    // manager may send SIGTERM to every process of the program. Those are the
    // parent's to handle: it stops its workers itself once the file it is
    // writing is closed, so a worker must not end first and fail that file.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);

    constexpr int channel = 0;
    // The audio of a piece gathers here. Kept from one piece to the next at
    // its size, so that the many short pieces of a text (a clause each) do
    // not each grow it afresh.
    std::vector<std::int16_t> block;
    block.reserve(kBlockSamples);
    // The parent waits for this before it sends a piece: a worker whose
    // engine cannot start ends without it, and the voice synthesises in the
    // program instead. It says which build this is: the parent works only
    // with a worker of its own.
    if (!engine::EspeakEngine::Instance().Initialize().Ok() ||
        !engine::WriteReadyReply(channel, engine::BuildIdentity()))
        return 1;
    // A request read but not yet answered: the first of a text, handed back
    // by the reader of the text before.
    std::optional<std::vector<engine::SynthesisPart>> next;
    engine::neural::NeuralVoiceHost natural;
    const Say sayNaturally = [&](const std::vector<engine::SynthesisPart>& parts,
                                 const engine::EspeakEngine::AudioCallback& onAudio) {
        return natural.Say(parts, onAudio);
    };
    for (;;) {
        if (!next) {
            bool endOfInput = false;
            bool startsText = false;
            next = engine::ReadRequest(channel, endOfInput, startsText);
            if (endOfInput)
                return 0;
            if (!next)
                return 1;  // not a request: the parent counts the worker as failed
        }
        if (engine::neural::IsNaturalRequest(*next)) {
            if (!Answer(channel, *next, block, sayNaturally))
                return 0;
            next.reset();
            continue;
        }
        // A voice the reader cannot load fails in the reader, as its answer.
        if (!next->empty())
            (void)engine::EspeakEngine::Instance().LoadVoice(next->front().voice);
        const std::optional<ReaderEnd> reader = RunReader(channel, *next);
        if (!reader) {
            // Where no process can be forked (the system allows this user no
            // more), this one reads the piece itself; its engine then carries
            // what it read into the readers forked after.
            if (!Answer(channel, *next, block))
                return 0;
            next.reset();
            continue;
        }
        if (!reader->handedBack)
            EndAsReader(reader->status);
        next = reader->handedBack;
    }
}
