#pragma once
// The voice behind CreateVoice: its queue, its thread, and how it turns a
// text into speech (see Voice.h for the contract of its calls). The thread
// hands the pieces of a text to the synthesiser, here or in worker
// processes, converts the samples to the output's layout and writes them.
// A natural voice's pieces always go to worker processes, which alone load
// its models: a preview too, whose first sound then waits for the first
// clause.

#include "engine/voice/Voice.h"
#include "engine/synthesis/SynthesisWorkers.h"
#include "engine/voice/NaturalVoices.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class SpeakingVoice final : public Voice {
public:
    // Starts the voice's thread; fails with NoThread when it cannot.
    static Result<std::shared_ptr<SpeakingVoice>> Create(const VoiceOptions& options);
    ~SpeakingVoice() override;

    Result<> Speak(std::u16string text, std::shared_ptr<Output> output,
                   std::shared_ptr<SpeechObserver> observer) override;
    void Purge() override;
    Result<> WaitUntilDone() override;
    std::optional<Result<>> WaitUntilDone(std::chrono::milliseconds timeout) override;
    void SetVoice(const VoiceInfo& voice) override;
    VoiceInfo CurrentVoice() const override;
    void SetUserDictionary(std::shared_ptr<const reading::UserDictionary> words) override;
    void SetRate(int rate) override;
    int Rate() const override { return m_rate; }
    Result<> SetVolume(unsigned volume) override;
    unsigned Volume() const override { return m_volume; }
    std::optional<WorkerProgramCheck> RefusedWorkerProgram() const override;

    // Whether a piece of text trails off in an ellipsis, closing quotes aside.
    static bool EndsWithEllipsis(std::u16string_view piece);

private:
    struct Item {
        std::u16string text;
        std::shared_ptr<Output> output;
        std::shared_ptr<SpeechObserver> observer;
        VoiceInfo voice;
        std::shared_ptr<const reading::UserDictionary> userWords;
        std::uint64_t caller = 0;  // the thread that queued it
    };

    // A thread's failure not yet returned by its WaitUntilDone.
    struct PendingFailure {
        std::uint64_t caller;
        Result<> result;
    };

    explicit SpeakingVoice(const VoiceOptions& options);
    void Run();
    Result<> SpeakItem(const Item& item, std::uint64_t generation);
    Result<> TakeFailureOfCaller();
    // The worker processes for a text spoken into `output`, or null when the
    // text is synthesised here: for a device, where speed matters more than
    // that every text sounds the same, or where no worker can start.
    SynthesisWorkers* WorkersFor(const Output& output);
    // The worker processes that read a natural voice's texts, live or into
    // a file, as many as its models leave room for (`threads`: the ONNX
    // Runtime's in each); null when none can start. Kept apart from eSpeak
    // NG's, so that they keep the voice loaded between texts; another voice
    // has workers of its own made for it.
    SynthesisWorkers* NaturalWorkersFor(const NaturalVoiceInfo& voice, unsigned& threads);

    const VoiceOptions m_options;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    VoiceInfo m_voice;
    std::shared_ptr<const reading::UserDictionary> m_userWords;
    std::atomic<int> m_rate{0};
    std::atomic<unsigned> m_volume{100};

    std::deque<Item> m_queue;
    std::shared_ptr<Output> m_speakingTo;  // the output of the text being spoken
    bool m_busy = false;
    bool m_stopping = false;
    std::atomic<std::uint64_t> m_purges{0};
    std::vector<PendingFailure> m_failures;       // at most one a thread
    std::optional<WorkerProgramCheck> m_refusedWorker;
    std::unique_ptr<SynthesisWorkers> m_workers;  // used and ended by the voice's thread
    std::unique_ptr<SynthesisWorkers> m_naturalWorkers;  // likewise, for the natural voice below
    std::string m_naturalWorkersVoice;                   // its folder
    NaturalVoiceSplit m_naturalSplit;
    std::thread m_thread;
};

}  // namespace engine
