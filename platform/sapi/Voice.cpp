/*
 * Carries the Windows-style voice calls over to an engine voice and turns engine results into
 * HRESULTs. Speak takes the engine output behind the current stream, numbers the text and hands
 * the engine an observer; the observer writes progress into a SpeechState shared with the voice,
 * and GetStatus reads it back. m_lock guards the chosen output and token, while the state's own
 * lock guards the numbers. The engine voice is called with neither lock held.
 */
#include "platform/sapi/Voice.h"

#include "platform/sapi/AudioOutput.h"
#include <algorithm>
#include "platform/sapi/EngineOutputSource.h"
#include "platform/sapi/Status.h"
#include "platform/sapi/Tokens.h"

namespace sapi {

namespace {

EngineOutputSource* SourceOf(ISpStreamFormat* output)
{
    // Null both for a null stream and for a foreign one, so callers need a single test.
    return dynamic_cast<EngineOutputSource*>(output);
}

// A token of the first voice: the one a voice starts with.
CComPtr<ISpObjectToken> DefaultVoiceToken()
{
    CComPtr<ISpObjectToken> token;
    const auto& voices = TokenRegistry::Instance().Voices();
    // With no voices installed the token stays null: SetVoice then answers SPERR_NOT_FOUND, and
    // GetVoice can hand out null with S_OK.
    if (!voices.empty())
        token.Attach(new SpObjectToken(voices.front()));
    return token;
}

// Follows one text through the engine voice, for GetStatus.
class TextProgress final : public engine::SpeechObserver {
public:
    TextProgress(std::shared_ptr<SpVoice::SpeechState> state, ULONG number) : m_state(std::move(state)), m_number(number)
    {
    }

    void PieceStarted(std::size_t position, std::size_t length, std::uint64_t) override
    {
        std::lock_guard lock(m_state->lock);
        m_state->current = m_number;
        m_state->piecePosition = static_cast<ULONG>(position);
        m_state->pieceLength = static_cast<ULONG>(length);
    }

    void SpeechEnded(const engine::Result<>& result) override
    {
        std::lock_guard lock(m_state->lock);
        m_state->lastResult = StatusOf(result);
        // Clears the number only if it is still this text's: when text 3 ends while current is 2,
        // the 2 stays.
        if (m_state->current == m_number)
            m_state->current = 0;
        --m_state->unfinished;
    }

private:
    const std::shared_ptr<SpVoice::SpeechState> m_state;
    const ULONG m_number;
};

}  // namespace

std::shared_ptr<engine::Voice> EngineVoiceOf(ISpVoice* voice)
{
    auto* ours = dynamic_cast<SpVoice*>(voice);
    return ours ? ours->EngineVoice() : nullptr;
}

HRESULT SpVoice::Create(SpVoice** voice)
{
    if (!voice)
        return E_POINTER;
    *voice = nullptr;
    engine::Result<std::shared_ptr<engine::Voice>> made = engine::CreateVoice();
    if (!made.Ok())
        return StatusOf(made.GetError());
    return Create(std::move(made).Value(), voice);
}

HRESULT SpVoice::Create(std::shared_ptr<engine::Voice> engineVoice, SpVoice** voice)
{
    if (!voice)
        return E_POINTER;
    *voice = engineVoice ? new SpVoice(std::move(engineVoice)) : nullptr;
    // A null engine voice ends here, with *voice already null.
    return *voice ? S_OK : E_INVALIDARG;
}

SpVoice::SpVoice(std::shared_ptr<engine::Voice> engineVoice) : m_voice(std::move(engineVoice))
{
    // The initial output: the default audio output in the engine's own format.
    m_defaultOutput.Attach(new SpAudioOut);
    // The default is kept in a member of its own so that SetOutput(nullptr) can return to this
    // same object later.
    m_output = m_defaultOutput;
    m_token = DefaultVoiceToken();
}

HRESULT SpVoice::SetOutput(IUnknown* pUnkOutput, BOOL)
{
    CComPtr<ISpStreamFormat> output;
    if (!pUnkOutput) {
        output = m_defaultOutput;
    } else {
        if (FAILED(pUnkOutput->QueryInterface(IID_ISpStreamFormat, reinterpret_cast<void**>(&output))))
            return E_INVALIDARG;
        EngineOutputSource* source = SourceOf(output);
        if (!source)
            return E_INVALIDARG;  // only this service's streams and devices can be spoken into
        if (!source->EngineOutput())
            return SPERR_UNINITIALIZED;  // a stream not yet bound to a file
    }
    // Reached only after the checks, so a refused output leaves the previous one in place.
    std::lock_guard lock(m_lock);
    m_output = output;
    return S_OK;
}

HRESULT SpVoice::GetOutputStream(ISpStreamFormat** ppStream)
{
    if (!ppStream)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *ppStream = m_output;
    // The caller gets a reference of its own to release. It is added under the lock, or a
    // concurrent SetOutput could drop the last one first.
    if (*ppStream)
        (*ppStream)->AddRef();
    return S_OK;
}

HRESULT SpVoice::SetVoice(ISpObjectToken* pToken)
{
    // No token: the default voice.
    CComPtr<ISpObjectToken> token = pToken ? CComPtr<ISpObjectToken>(pToken) : DefaultVoiceToken();
    if (!token)
        return SPERR_NOT_FOUND;
    auto* ours = dynamic_cast<SpObjectToken*>(token.p);
    // Data is null for a token that never had its id set, and audio output tokens are refused by
    // their kind.
    if (!ours || !ours->Data() || ours->Data()->kind != TokenData::Kind::Voice)
        return E_INVALIDARG;
    m_voice->SetVoice(ours->Data()->voice);
    std::lock_guard lock(m_lock);
    m_token = token;
    return S_OK;
}

HRESULT SpVoice::GetVoice(ISpObjectToken** ppToken)
{
    if (!ppToken)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *ppToken = m_token;
    if (*ppToken)
        (*ppToken)->AddRef();
    return S_OK;
}

HRESULT SpVoice::Speak(LPCWSTR pwcs, DWORD dwFlags, ULONG* pulStreamNumber)
{
    // Purging comes before the checks, so it takes effect even when the call then fails. Null text
    // with this flag just stops the speech.
    if (dwFlags & SPF_PURGEBEFORESPEAK)
        m_voice->Purge();
    if (!pwcs)
        return (dwFlags & SPF_PURGEBEFORESPEAK) ? S_OK : E_INVALIDARG;

    std::shared_ptr<engine::Output> output;
    {
        // The text takes its own share of the output, so a later SetOutput affects only texts
        // spoken after it.
        std::lock_guard lock(m_lock);
        if (EngineOutputSource* source = SourceOf(m_output))
            output = source->EngineOutput();
    }
    if (!output)
        return SPERR_UNINITIALIZED;
    ULONG number = 0;
    {
        // Counted before the engine gets the text: an end reported before Speak returns would
        // otherwise take the unsigned count below zero. Numbers start at 1 because a current of 0
        // means none.
        std::lock_guard lock(m_state->lock);
        number = ++m_state->lastQueued;
        ++m_state->unfinished;
    }
    const HRESULT hr = StatusOf(m_voice->Speak(pwcs, std::move(output), std::make_shared<TextProgress>(m_state, number)));
    if (FAILED(hr)) {
        std::lock_guard lock(m_state->lock);
        // Takes back the count but not the number: if text 4 is refused, the next one is 5.
        --m_state->unfinished;
        return hr;
    }
    if (pulStreamNumber)
        *pulStreamNumber = number;
    if (!(dwFlags & SPF_ASYNC))
        return WaitUntilDone(INFINITE);
    return S_OK;
}

HRESULT SpVoice::WaitUntilDone(ULONG msTimeout)
{
    if (msTimeout == INFINITE)
        return StatusOf(m_voice->WaitUntilDone());
    const std::optional<engine::Result<>> done = m_voice->WaitUntilDone(std::chrono::milliseconds(msTimeout));
    // An empty result means the time ran out. S_FALSE is a success code, so SUCCEEDED alone does
    // not show that the speech ended.
    return done ? StatusOf(*done) : S_FALSE;
}

HRESULT SpVoice::SetRate(LONG RateAdjust)
{
    // A rate outside the range moves to its nearer end and still answers S_OK, whereas SetVolume
    // passes on the engine's result.
    m_voice->SetRate(static_cast<int>(std::clamp<LONG>(RateAdjust, SPMIN_RATE, SPMAX_RATE)));
    return S_OK;
}

HRESULT SpVoice::GetRate(LONG* pRateAdjust)
{
    if (!pRateAdjust)
        return E_POINTER;
    *pRateAdjust = m_voice->Rate();
    return S_OK;
}

HRESULT SpVoice::SetVolume(USHORT usVolume)
{
    return StatusOf(m_voice->SetVolume(usVolume));
}

HRESULT SpVoice::GetVolume(USHORT* pusVolume)
{
    if (!pusVolume)
        return E_POINTER;
    *pusVolume = static_cast<USHORT>(m_voice->Volume());
    return S_OK;
}

HRESULT SpVoice::GetStatus(SPVOICESTATUS* pStatus, LPWSTR* ppszLastBookmark)
{
    if (!pStatus)
        return E_POINTER;
    if (ppszLastBookmark)
        *ppszLastBookmark = nullptr;  // bookmarks are markup, which is never read
    std::lock_guard lock(m_state->lock);
    *pStatus = SPVOICESTATUS{};
    pStatus->ulCurrentStream = m_state->current;
    pStatus->ulLastStreamQueued = m_state->lastQueued;
    pStatus->hrLastResult = m_state->lastResult;
    // Queued texts count too, so this can say speaking while the current stream is still 0.
    pStatus->dwRunningState = m_state->unfinished > 0 ? SPRS_IS_SPEAKING : SPRS_DONE;
    if (m_state->current != 0) {
        // Progress comes in pieces, so word and sentence share one span: a piece at 12 of length 5
        // gives 12 and 5 for both.
        pStatus->ulInputWordPos = pStatus->ulInputSentPos = m_state->piecePosition;
        pStatus->ulInputWordLen = pStatus->ulInputSentLen = m_state->pieceLength;
    }
    return S_OK;
}

}  // namespace sapi
