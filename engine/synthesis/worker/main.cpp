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
// text sounds the same whatever was read before it. A reader costs a few
// milliseconds of processor time (the fork, and the pages of the engine it
// writes to); starting the engine and loading a voice, which the readers
// inherit, would cost tens.

#include "engine/synthesis/EspeakEngine.h"
#include "engine/synthesis/PartSynthesis.h"
#include "engine/synthesis/SynthesisProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSamples = 65536;  // about three seconds

// Synthesises the parts of a request and sends their audio and the result on
// `channel`; false when the other end has gone. The audio gathers in `block`,
// kept from one request to the next at its size, so that the many short
// pieces of a text (a clause each) do not each grow it afresh.
bool Answer(int channel, const std::vector<engine::SynthesisPart>& parts, std::vector<std::int16_t>& block)
{
    engine::Result<> result;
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
    for (const engine::SynthesisPart& part : parts) {
        result = engine::SynthesizePart(part, [&](const std::int16_t* samples, std::size_t count) {
            block.insert(block.end(), samples, samples + count);
            return block.size() < kBlockSamples || send();
        });
        if (parentGone)
            return false;
        if (!result.Ok())
            break;
    }
    // The last audio and the end go in one write, so that the parent is
    // woken once for both.
    return engine::WriteLastAudioAndEndReply(channel, block.data(), block.size(), result);
}

// Reads the requests on `channel` and answers them, until the input ends.
int Serve(int channel)
{
    std::vector<std::int16_t> block;
    block.reserve(kBlockSamples);
    for (;;) {
        bool endOfInput = false;
        bool startsText = false;
        const auto request = engine::ReadRequest(channel, endOfInput, startsText);
        if (endOfInput)
            return 0;
        if (!request)
            return 1;
        if (!Answer(channel, *request, block))
            return 0;
    }
}

// The process that reads the pieces of one text, and the socket to it.
struct Reader {
    pid_t pid = -1;
    int socket = -1;
};

bool StartReader(Reader& reader)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    const pid_t self = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A reader ends with this process, as this one ends with the program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != self)
            _exit(0);
        close(ends[0]);
        close(0);
        _exit(Serve(ends[1]));
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return false;
    }
    reader.pid = pid;
    reader.socket = ends[0];
    return true;
}

void EndReader(Reader& reader)
{
    if (reader.socket >= 0)
        close(reader.socket);  // it ends when its input does
    if (reader.pid > 0) {
        while (waitpid(reader.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    reader = Reader{};
}

// Passes the reader's answer to a request on to the parent, to its end
// record; false when either has gone or the answer is not one. The last audio
// record is held back to go with the end in one write, as the reader sent it.
bool PassAnswer(int from, int to)
{
    engine::ReplyReader replies;
    std::optional<engine::ReplyReader::Record> held;
    std::uint8_t buffer[65536];
    for (;;) {
        std::optional<engine::ReplyReader::Record> record;
        if (!replies.Next(record))
            return false;
        if (record && record->kind == engine::ReplyKind::Audio) {
            if (held && !engine::WriteAudioReply(to, held->samples.data(), held->samples.size()))
                return false;
            held = std::move(record);
            continue;
        }
        if (record) {
            if (record->kind != engine::ReplyKind::End)
                return false;
            return held ? engine::WriteLastAudioAndEndReply(to, held->samples.data(), held->samples.size(),
                                                            record->result)
                        : engine::WriteLastAudioAndEndReply(to, nullptr, 0, record->result);
        }
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        replies.Feed(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

int main(int argc, char** argv)
{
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
    // program instead.
    if (!engine::EspeakEngine::Instance().Initialize().Ok() || !engine::WriteReadyReply(channel))
        return 1;
    Reader reader;
    for (;;) {
        bool endOfInput = false;
        bool startsText = false;
        const auto request = engine::ReadRequest(channel, endOfInput, startsText);
        if (endOfInput)
            return 0;
        if (!request)
            return 1;  // not a request: the parent counts the worker as failed
        if (startsText || reader.pid < 0) {
            EndReader(reader);
            // A voice the reader cannot load fails in the reader, as its answer.
            if (!request->empty())
                (void)engine::EspeakEngine::Instance().LoadVoice(request->front().voice);
            // Where no process can be forked (the system allows this user no
            // more), this one reads the piece itself; its engine then carries
            // what it read into the readers forked after.
            if (!StartReader(reader)) {
                if (!Answer(channel, *request, block))
                    return 0;
                continue;
            }
        }
        if (!engine::WriteRequest(reader.socket, *request, false) || !PassAnswer(reader.socket, channel))
            return 0;
    }
}
