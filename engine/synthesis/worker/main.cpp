// tembrix-speech-worker: one eSpeak NG engine in a process of its own, so that
// a voice can synthesise several pieces of a long text at once (the engine
// keeps its state in globals, so one process can run only one). It reads
// requests on descriptor 0, a socket its parent made, and answers on the same
// descriptor; it ends when the parent closes the socket or dies.

#include "engine/synthesis/EspeakEngine.h"
#include "engine/synthesis/PartSynthesis.h"
#include "engine/synthesis/SynthesisProtocol.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSamples = 65536;  // about three seconds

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
    for (;;) {
        bool endOfInput = false;
        const auto request = engine::ReadRequest(channel, endOfInput);
        if (endOfInput)
            return 0;
        if (!request)
            return 1;  // not a request: the parent counts the worker as failed
        engine::Result<> result;
        bool parentGone = false;
        // The engine gives 50 ms at a time; the audio is sent in blocks of a
        // few seconds, so that the parent is woken a few times a piece rather
        // than hundreds.
        block.clear();
        auto send = [&] {
            parentGone = parentGone || !engine::WriteAudioReply(channel, block.data(), block.size());
            block.clear();
            return !parentGone;
        };
        for (const engine::SynthesisPart& part : *request) {
            result = engine::SynthesizePart(part, [&](const std::int16_t* samples, std::size_t count) {
                block.insert(block.end(), samples, samples + count);
                return block.size() < kBlockSamples || send();
            });
            if (parentGone)
                return 0;
            if (!result.Ok())
                break;
        }
        if (!engine::WriteLastAudioAndEndReply(channel, block.data(), block.size(), result))
            return 0;
    }
}
