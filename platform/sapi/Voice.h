#pragma once
// The voice: queues text and speaks it on a thread of its own into its
// current output (the default audio output until told otherwise).
//
// Contract of the calls, for every caller on any thread:
// - Speak copies the text and, with SPF_ASYNC, returns once it is queued.
//   Each queued text goes to the output that was current when it was queued,
//   with the voice chosen then; rate and volume apply as the speech goes on.
// - SPF_PURGEBEFORESPEAK drops the queue and stops the text being spoken
//   within one block (50 ms of speech); a device drops what it still holds.
// - WaitUntilDone returns once the queue is empty and the last text has been
//   written or played out. Its result is the first failure among the texts
//   the calling thread queued since its previous wait: a failure belongs to
//   the Speak that caused it, so speech nobody waited for (a preview whose
//   sound server went away) never fails a later caller's wait.
// - Releasing the last reference stops the speech and ends the thread.
// - A long text spoken into a file is synthesised by worker processes, one a
//   core, and written in order; a failed worker fails that text only.

#include "platform/sapi/AudioSink.h"
#include "platform/sapi/Sapi.h"
#include "platform/sapi/SynthesisWorkers.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sapi {

class SpVoice final : public ISpVoice, public RefCounted {
public:
    // Fails when the synthesiser cannot start (no eSpeak NG data found).
    static HRESULT Create(SpVoice** voice);
    ~SpVoice() override;

    TEMBRIX_REFCOUNTED_UNKNOWN(ISpVoice, IUnknown)

    HRESULT SetOutput(IUnknown* pUnkOutput, BOOL fAllowFormatChanges) override;
    HRESULT GetOutputStream(ISpStreamFormat** ppStream) override;
    HRESULT SetVoice(ISpObjectToken* pToken) override;
    HRESULT GetVoice(ISpObjectToken** ppToken) override;
    HRESULT Speak(LPCWSTR pwcs, DWORD dwFlags, ULONG* pulStreamNumber) override;
    HRESULT Pause() override;
    HRESULT Resume() override;
    HRESULT WaitUntilDone(ULONG msTimeout) override;
    HRESULT SetInterest(ULONGLONG ullEventInterest, ULONGLONG ullQueuedInterest) override;
    HRESULT SetRate(LONG RateAdjust) override;
    HRESULT GetRate(LONG* pRateAdjust) override;
    HRESULT SetVolume(USHORT usVolume) override;
    HRESULT GetVolume(USHORT* pusVolume) override;
    HRESULT GetStatus(SPVOICESTATUS* pStatus, LPWSTR* ppszLastBookmark) override;

    // eSpeak NG's speed for a rate of -10 to 10: the engine's slowest (80
    // words a minute) at -10, 175 at 0, three times that at +10, and every
    // step faster than the one below it.
    static int WordsPerMinute(LONG rate);
    // Whether a piece of text trails off in an ellipsis, closing quotes aside.
    static bool EndsWithEllipsis(std::u16string_view piece);

private:
    struct Item {
        std::u16string text;
        CComPtr<ISpStreamFormat> output;
        std::string engineVoice;
        ULONG streamNumber = 0;
        std::uint64_t caller = 0;  // the thread that queued it
    };

    // A thread's failure not yet returned by its WaitUntilDone.
    struct PendingFailure {
        std::uint64_t caller;
        HRESULT result;
    };

    SpVoice();
    void Purge();
    void Run();
    HRESULT SpeakItem(const Item& item, std::uint64_t generation);
    // The worker processes for a text spoken into `sink`, or null when the
    // text is better synthesised here: for a device, a short text, one job,
    // or where no worker can start.
    SynthesisWorkers* WorkersFor(const AudioSink& sink, std::size_t textUnits);

    std::mutex m_lock;
    std::condition_variable m_changed;
    CComPtr<ISpStreamFormat> m_defaultOutput;
    CComPtr<ISpStreamFormat> m_output;
    CComPtr<ISpObjectToken> m_token;
    std::string m_engineVoice;
    std::atomic<LONG> m_rate{0};
    std::atomic<USHORT> m_volume{100};
    ULONGLONG m_eventInterest = 0;
    ULONGLONG m_queuedInterest = 0;

    std::deque<Item> m_queue;
    CComPtr<ISpStreamFormat> m_speakingTo;  // the output of the text being spoken
    bool m_busy = false;
    bool m_paused = false;
    bool m_stopping = false;
    std::atomic<std::uint64_t> m_purges{0};
    std::vector<PendingFailure> m_failures;    // at most one a thread
    HRESULT m_lastResult = S_OK;               // of the last text spoken
    ULONG m_nextStreamNumber = 1;
    ULONG m_currentStream = 0;                 // of the text being spoken
    std::atomic<ULONG> m_piecePosition{0};     // where its current piece starts
    std::atomic<ULONG> m_pieceLength{0};
    std::unique_ptr<SynthesisWorkers> m_workers;  // used and ended by the voice's thread
    std::thread m_thread;
};

}  // namespace sapi
