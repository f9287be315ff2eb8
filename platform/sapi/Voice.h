#pragma once
// The voice as the service offers it: the engine's voice, with the calls the
// program makes by their Windows names. The voice speaks into its current
// output, the default audio output until told otherwise; the contract of the
// speech itself (queue, purge, whose failure a wait returns) is the engine
// voice's (engine/voice/Voice.h).

#include "engine/voice/Voice.h"
#include "platform/sapi/Sapi.h"

#include <memory>
#include <mutex>

namespace sapi {

class SpVoice final : public ISpVoice, public RefCounted {
public:
    // A voice of its own; fails when the synthesiser cannot start (no
    // eSpeak NG data found, or no thread for it).
    static HRESULT Create(SpVoice** voice);
    // The service's voice around `engineVoice`.
    static HRESULT Create(std::shared_ptr<engine::Voice> engineVoice, SpVoice** voice);
    ~SpVoice() = default;

    TEMBRIX_REFCOUNTED_UNKNOWN(ISpVoice, IUnknown)

    HRESULT SetOutput(IUnknown* pUnkOutput, BOOL fAllowFormatChanges) override;
    HRESULT GetOutputStream(ISpStreamFormat** ppStream) override;
    HRESULT SetVoice(ISpObjectToken* pToken) override;
    HRESULT GetVoice(ISpObjectToken** ppToken) override;
    HRESULT Speak(LPCWSTR pwcs, DWORD dwFlags, ULONG* pulStreamNumber) override;
    HRESULT Resume() override { return S_OK; }
    HRESULT WaitUntilDone(ULONG msTimeout) override;
    HRESULT SetInterest(ULONGLONG, ULONGLONG) override { return S_OK; }
    HRESULT SetRate(LONG RateAdjust) override;
    HRESULT GetRate(LONG* pRateAdjust) override;
    HRESULT SetVolume(USHORT usVolume) override;
    HRESULT GetVolume(USHORT* pusVolume) override;
    HRESULT GetStatus(SPVOICESTATUS* pStatus, LPWSTR* ppszLastBookmark) override;

    const std::shared_ptr<engine::Voice>& EngineVoice() const { return m_voice; }

    // What GetStatus reports, kept up by the engine voice's reports on the
    // texts spoken through this object; it may outlive the object.
    struct SpeechState {
        std::mutex lock;
        ULONG lastQueued = 0;
        ULONG current = 0;       // the text being spoken, 0 for none
        ULONG unfinished = 0;    // texts queued and not yet ended
        HRESULT lastResult = S_OK;
        ULONG piecePosition = 0;
        ULONG pieceLength = 0;
    };

private:
    explicit SpVoice(std::shared_ptr<engine::Voice> engineVoice);

    const std::shared_ptr<engine::Voice> m_voice;
    const std::shared_ptr<SpeechState> m_state = std::make_shared<SpeechState>();
    std::mutex m_lock;
    CComPtr<ISpStreamFormat> m_defaultOutput;
    CComPtr<ISpStreamFormat> m_output;
    CComPtr<ISpObjectToken> m_token;
};

// The engine voice behind a voice of this service, or null for another object.
std::shared_ptr<engine::Voice> EngineVoiceOf(ISpVoice* voice);

}  // namespace sapi
