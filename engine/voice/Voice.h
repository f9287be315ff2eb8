#pragma once
// The voice: queues texts and speaks each, on a thread of its own, into the
// output it was queued for, with the installed voice, rate and volume set.
//
// Contract of the calls, for every caller on any thread:
// - Speak copies the text and returns once it is queued. Each queued text
//   goes to the output it was given, with the voice chosen when it was
//   queued; rate and volume apply as the speech goes on.
// - Purge drops the queue and stops the text being spoken within one block
//   (50 ms of speech); a device drops what it still holds.
// - WaitUntilDone returns once the queue is empty and the last text has been
//   written or played out. Its result is the first failure among the texts
//   the calling thread queued since its previous wait: a failure belongs to
//   the Speak that caused it, so speech nobody waited for (a preview whose
//   sound server went away) never fails a later caller's wait.
// - An observer given with a text hears, on the voice's thread, each piece of
//   it begin and then the text's end with its own result; a text dropped by
//   a purge ends too.
// - Releasing the last reference stops the speech and ends the thread.
// - A long text spoken into a file is synthesised by worker processes, one a
//   core, and written in order; a failed worker fails that text only. A
//   worker program of another build is not used: the text is synthesised in
//   the program, as where there is no worker.

#include "engine/Output.h"
#include "engine/synthesis/WorkerProgramCheck.h"
#include "engine/voice/VoiceCatalog.h"
#include "reading/UserDictionary.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What a voice tells about one text it speaks. Called on the voice's thread.
class SpeechObserver {
public:
    virtual ~SpeechObserver() = default;
    // Places in the text (UTF-16 positions, ascending) where the observer
    // wants to know when the audio reaches them: PieceStarted is called with
    // each, and the frame where the sound after it starts. Asked once, as
    // the text begins. For the voices that read through the front end they
    // change nothing in the audio.
    virtual std::vector<std::size_t> TimedPositions() { return {}; }
    // Chapters the voices that read through the front end pause at as at a
    // heading line, besides the heading lines they find themselves: where a
    // book's own chapters start in the text (UTF-16 positions, ascending), and
    // whether one starts right after its end (the text is one file of a
    // longer one). Asked once, as the text begins.
    virtual std::vector<std::size_t> ChapterStarts() { return {}; }
    virtual bool ChapterFollows() { return false; }
    // The few characters right before and after the text in the longer one
    // it was cut from, so that the front end reads a word cut across, and
    // the tone of 一 or 不 before the cut, as in the whole. Asked once.
    virtual std::u16string TextBefore() { return {}; }
    virtual std::u16string TextAfter() { return {}; }
    // The piece of the text at `position`, `length` UTF-16 units long, is
    // being spoken now; its audio starts `frame` frames (at the output's
    // rate) after the text's own. Pieces come in the order of the text.
    virtual void PieceStarted(std::size_t position, std::size_t length, std::uint64_t frame) {}
    // The text has been spoken into its output, which holds all of it, or
    // was dropped by a purge; `result` is the text's own.
    virtual void SpeechEnded(const Result<>& result) {}
};

struct VoiceOptions {
    // Engines for a text spoken into a file, each a worker process: 0 for
    // one a core. Speech to the device is synthesised in this process.
    unsigned synthesisJobs = 0;
    // The worker program; empty for the one found as the program started
    // (SynthesisWorkerProgram).
    std::string workerProgram;
    // A worker silent for this long with a piece to synthesise has hung: its
    // text fails, and every worker is stopped.
    std::chrono::milliseconds workerHangTimeout{30000};
    // Every pause of the voices that read through the front end is this many
    // times its usual length (engine/synthesis/Pauses.h), 0.25 to 4.
    double pauseScale = 1.0;
};

// The rate adjustment: 0 is the usual speed.
inline constexpr int kSlowestRate = -10;
inline constexpr int kFastestRate = 10;

// eSpeak NG's speed for a rate of -10 to 10: the engine's slowest (80 words
// a minute) at -10, 175 at 0, three times that at +10, and every step faster
// than the one below it.
int WordsPerMinute(int rate);

class Voice {
public:
    virtual ~Voice() = default;

    // The worker program this voice would not use as it is of another build,
    // once it has found so; the texts for files are then synthesised in the
    // program.
    virtual std::optional<WorkerProgramCheck> RefusedWorkerProgram() const { return std::nullopt; }

    // Queues `text` (plain text: markup is never parsed) for `output`.
    // Fails at once when the output cannot take speech (no sound server, a
    // file that can no longer be written).
    virtual Result<> Speak(std::u16string text, std::shared_ptr<Output> output,
                           std::shared_ptr<SpeechObserver> observer = nullptr) = 0;
    virtual void Purge() = 0;
    virtual Result<> WaitUntilDone() = 0;
    // As WaitUntilDone, or nothing when the speech goes on past `timeout`.
    virtual std::optional<Result<>> WaitUntilDone(std::chrono::milliseconds timeout) = 0;

    virtual void SetVoice(const VoiceInfo& voice) = 0;
    virtual VoiceInfo CurrentVoice() const = 0;
    // The user's own words for the texts queued from now on, as their voice
    // is chosen when they are queued; null for none. Only the voices that
    // read through the front end (Mandarin) use them.
    virtual void SetUserDictionary(std::shared_ptr<const reading::UserDictionary> words) = 0;
    // Clamped to kSlowestRate..kFastestRate.
    virtual void SetRate(int rate) = 0;
    virtual int Rate() const = 0;
    // 0 (silence) to 100 (the synthesiser's own level); more is refused.
    virtual Result<> SetVolume(unsigned volume) = 0;
    virtual unsigned Volume() const = 0;
};

// A voice with the first installed voice, the usual rate and full volume.
// Fails when the synthesiser cannot start (NoEngine, NoThread).
Result<std::shared_ptr<Voice>> CreateVoice(const VoiceOptions& options = {});

}  // namespace engine
