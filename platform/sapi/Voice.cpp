#include "platform/sapi/Voice.h"

#include "platform/sapi/AudioOutput.h"
#include "platform/sapi/EspeakEngine.h"
#include "platform/sapi/MandarinFrontEnd.h"
#include "platform/sapi/SampleConverter.h"
#include "platform/sapi/SpeechText.h"
#include "platform/sapi/Tokens.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <chrono>

namespace sapi {

namespace {

AudioSink* SinkOf(ISpStreamFormat* output)
{
    return dynamic_cast<AudioSink*>(output);
}

// Names the calling thread for the failures of what it queues. Unlike thread
// ids, these numbers are never reused when threads end and others start.
std::uint64_t CallerId()
{
    static std::atomic<std::uint64_t> next{1};
    thread_local const std::uint64_t id = next++;
    return id;
}

// Synthesises the pieces one after another on this process's own engine.
HRESULT SynthesizeHere(const SynthesisWorkers::NextPiece& next, const SynthesisWorkers::PieceStarts& starts,
                       const SynthesisWorkers::Audio& audio, const SynthesisWorkers::Cancelled& stopped)
{
    SynthesisPiece piece;
    while (!stopped() && next(piece)) {
        starts(piece);
        for (const SynthesisPart& part : piece.parts) {
            if (stopped())
                break;
            const HRESULT hr = EspeakEngine::Instance().Synthesize(part.text, part.voice, part.wordsPerMinute,
                                                                   part.endPause, audio);
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

}  // namespace

bool SpVoice::EndsWithEllipsis(std::u16string_view piece)
{
    while (!piece.empty() && std::u16string_view(u" \t\r\n\u3000”’」』）)\"'").find(piece.back()) != std::u16string_view::npos)
        piece.remove_suffix(1);
    return piece.ends_with(u"…") || piece.ends_with(u"⋯") || piece.ends_with(u"...");
}

int SpVoice::WordsPerMinute(LONG rate)
{
    // Chosen by measuring the length of Mandarin read through the front end
    // (bench/RateBench.cpp): from 0 upwards each step is faster by the tenth
    // root of three, from 0 downwards each is slower by equal ratios down to
    // the engine's slowest. At 450 words a minute and above eSpeak NG speeds
    // up in another way, which for Mandarin is slower than just below 450;
    // so +1 to +9 stay below it, and only +10 is three times the usual speed.
    static constexpr std::array<int, SPMAX_RATE - SPMIN_RATE + 1> kSpeeds = {
        EspeakEngine::kSlowestWordsPerMinute, 91, 98, 106, 114, 123, 131, 142, 153, 164,
        EspeakEngine::kNormalWordsPerMinute, 193, 211, 230, 250, 273, 296, 322, 355, 391,
        3 * EspeakEngine::kNormalWordsPerMinute};
    return kSpeeds[static_cast<std::size_t>(std::clamp<LONG>(rate, SPMIN_RATE, SPMAX_RATE) - SPMIN_RATE)];
}

HRESULT SpVoice::Create(SpVoice** voice)
{
    if (!voice)
        return E_POINTER;
    *voice = nullptr;
    if (HRESULT hr = EspeakEngine::Instance().Initialize(); FAILED(hr))
        return hr;
    try {
        *voice = new SpVoice;  // starts the voice's thread
    } catch (const std::system_error&) {
        return SPERR_NO_THREAD;
    }
    return S_OK;
}

SpVoice::SpVoice()
{
    // The initial output: the default audio output in the engine's own format.
    auto* device = new SpAudioOut;
    m_defaultOutput.Attach(device);
    m_output = m_defaultOutput;

    const auto& voices = TokenRegistry::Instance().Voices();
    if (!voices.empty()) {
        m_token.Attach(new SpObjectToken(voices.front()));
        m_engineVoice = voices.front()->engineVoice;
    }
    m_thread = std::thread([this] { Run(); });
}

SpVoice::~SpVoice()
{
    Purge();
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

HRESULT SpVoice::SetOutput(IUnknown* pUnkOutput, BOOL)
{
    CComPtr<ISpStreamFormat> output;
    if (!pUnkOutput) {
        output = m_defaultOutput;
    } else {
        if (FAILED(pUnkOutput->QueryInterface(IID_ISpStreamFormat, reinterpret_cast<void**>(&output))))
            return E_INVALIDARG;
        AudioSink* sink = SinkOf(output);
        if (!sink)
            return E_INVALIDARG;  // only this service's streams and devices can be spoken into
        SinkLayout layout;
        if (HRESULT hr = sink->Layout(layout); FAILED(hr))
            return hr;  // a stream not yet bound to a file
    }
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
    if (*ppStream)
        (*ppStream)->AddRef();
    return S_OK;
}

HRESULT SpVoice::SetVoice(ISpObjectToken* pToken)
{
    CComPtr<ISpObjectToken> token = pToken;
    std::string engineVoice;
    if (!pToken) {
        // No token: the default voice.
        const auto& voices = TokenRegistry::Instance().Voices();
        if (voices.empty())
            return SPERR_NOT_FOUND;
        token.Attach(new SpObjectToken(voices.front()));
        engineVoice = voices.front()->engineVoice;
    } else {
        auto* ours = dynamic_cast<SpObjectToken*>(pToken);
        if (!ours || !ours->Data() || ours->Data()->kind != TokenData::Kind::Voice)
            return E_INVALIDARG;
        engineVoice = ours->Data()->engineVoice;
    }
    std::lock_guard lock(m_lock);
    m_token = token;
    m_engineVoice = engineVoice;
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

void SpVoice::Purge()
{
    std::deque<Item> dropped;
    CComPtr<ISpStreamFormat> speakingTo;
    {
        std::lock_guard lock(m_lock);
        dropped.swap(m_queue);
        ++m_purges;
        speakingTo = m_speakingTo;
    }
    m_changed.notify_all();
    // A device waiting for room stops waiting and drops what it holds.
    if (AudioSink* sink = SinkOf(speakingTo))
        sink->Abort();
    // The dropped items release their outputs here, outside the lock.
}

HRESULT SpVoice::Speak(LPCWSTR pwcs, DWORD dwFlags, ULONG* pulStreamNumber)
{
    if (dwFlags & SPF_PURGEBEFORESPEAK)
        Purge();
    if (!pwcs)
        return (dwFlags & SPF_PURGEBEFORESPEAK) ? S_OK : E_INVALIDARG;
    if (dwFlags & SPF_IS_FILENAME)
        return E_NOTIMPL;

    Item item;
    {
        std::lock_guard lock(m_lock);
        item.output = m_output;
        item.engineVoice = m_engineVoice;
    }
    AudioSink* sink = SinkOf(item.output);
    if (!sink)
        return SPERR_UNINITIALIZED;
    // A device connects now, so that a missing sound server fails this call;
    // a file that can no longer be written fails it too.
    if (HRESULT hr = sink->PrepareForSpeech(); FAILED(hr))
        return hr;
    item.text = pwcs;
    item.caller = CallerId();

    {
        std::lock_guard lock(m_lock);
        item.streamNumber = m_nextStreamNumber++;
        if (pulStreamNumber)
            *pulStreamNumber = item.streamNumber;
        m_queue.push_back(std::move(item));
    }
    m_changed.notify_all();
    if (!(dwFlags & SPF_ASYNC))
        return WaitUntilDone(INFINITE);
    return S_OK;
}

HRESULT SpVoice::Pause()
{
    std::lock_guard lock(m_lock);
    m_paused = true;
    return S_OK;
}

HRESULT SpVoice::Resume()
{
    {
        std::lock_guard lock(m_lock);
        m_paused = false;
    }
    m_changed.notify_all();
    return S_OK;
}

HRESULT SpVoice::WaitUntilDone(ULONG msTimeout)
{
    std::unique_lock lock(m_lock);
    auto idle = [this] { return m_queue.empty() && !m_busy; };
    if (msTimeout == INFINITE)
        m_changed.wait(lock, idle);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(msTimeout), idle))
        return S_FALSE;
    const auto mine = std::find_if(m_failures.begin(), m_failures.end(),
                                   [caller = CallerId()](const PendingFailure& f) { return f.caller == caller; });
    if (mine == m_failures.end())
        return S_OK;
    const HRESULT hr = mine->result;
    m_failures.erase(mine);
    return hr;
}

HRESULT SpVoice::SetInterest(ULONGLONG ullEventInterest, ULONGLONG ullQueuedInterest)
{
    // The program never reads events; the interests are kept as given.
    std::lock_guard lock(m_lock);
    m_eventInterest = ullEventInterest;
    m_queuedInterest = ullQueuedInterest;
    return S_OK;
}

HRESULT SpVoice::SetRate(LONG RateAdjust)
{
    m_rate = std::clamp<LONG>(RateAdjust, SPMIN_RATE, SPMAX_RATE);
    return S_OK;
}

HRESULT SpVoice::GetRate(LONG* pRateAdjust)
{
    if (!pRateAdjust)
        return E_POINTER;
    *pRateAdjust = m_rate;
    return S_OK;
}

HRESULT SpVoice::SetVolume(USHORT usVolume)
{
    if (usVolume > 100)
        return E_INVALIDARG;
    m_volume = usVolume;
    return S_OK;
}

HRESULT SpVoice::GetVolume(USHORT* pusVolume)
{
    if (!pusVolume)
        return E_POINTER;
    *pusVolume = m_volume;
    return S_OK;
}

HRESULT SpVoice::GetStatus(SPVOICESTATUS* pStatus, LPWSTR* ppszLastBookmark)
{
    if (!pStatus)
        return E_POINTER;
    if (ppszLastBookmark)
        *ppszLastBookmark = nullptr;  // bookmarks are markup, which is never read
    std::lock_guard lock(m_lock);
    *pStatus = SPVOICESTATUS{};
    pStatus->ulCurrentStream = m_busy ? m_currentStream : 0;
    pStatus->ulLastStreamQueued = m_nextStreamNumber - 1;
    pStatus->hrLastResult = m_lastResult;
    pStatus->dwRunningState = (m_busy || !m_queue.empty()) ? SPRS_IS_SPEAKING : SPRS_DONE;
    if (m_busy) {
        pStatus->ulInputWordPos = pStatus->ulInputSentPos = m_piecePosition;
        pStatus->ulInputWordLen = pStatus->ulInputSentLen = m_pieceLength;
    }
    return S_OK;
}

void SpVoice::Run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || (!m_queue.empty() && !m_paused); });
        if (m_stopping) {
            // The workers were started by this thread and end with it.
            lock.unlock();
            m_workers.reset();
            break;
        }
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        m_speakingTo = item.output;
        m_currentStream = item.streamNumber;
        m_piecePosition = 0;
        m_pieceLength = 0;
        const std::uint64_t generation = m_purges;
        lock.unlock();

        HRESULT hr = SpeakItem(item, generation);

        lock.lock();
        const bool purged = m_purges != generation;
        const bool moreForThisOutput = !purged && !m_queue.empty() && m_queue.front().output == item.output;
        lock.unlock();
        // A device plays out (or, after a purge, drops) what it holds once no
        // more speech follows for it; a file makes all it holds readable.
        if (!moreForThisOutput) {
            const HRESULT ended = SinkOf(item.output)->EndOfSpeech(purged);
            if (SUCCEEDED(hr))
                hr = ended;
        }
        // The output is released before the voice reports itself idle, so the
        // caller's own release of a file stream is its last and closes the file.
        item.output.Release();

        lock.lock();
        CComPtr<ISpStreamFormat> finished = std::move(m_speakingTo);
        lock.unlock();
        finished.Release();
        lock.lock();
        m_lastResult = hr;
        if (FAILED(hr)) {
            const bool callerHasOne = std::any_of(m_failures.begin(), m_failures.end(),
                                                  [&](const PendingFailure& f) { return f.caller == item.caller; });
            if (!callerHasOne)
                m_failures.push_back({item.caller, hr});
        }
        m_busy = false;
        m_changed.notify_all();
    }
}

SynthesisWorkers* SpVoice::WorkersFor(const AudioSink& sink, std::size_t textUnits)
{
    const unsigned jobs = SynthesisJobs();
    if (sink.PlaysLive() || jobs < 2 || textUnits <= kSpeechPieceUnits)
        return nullptr;
    if (!m_workers || m_workers->Count() != jobs) {
        const std::string program = SynthesisWorkerProgram();
        if (program.empty())
            return nullptr;
        m_workers = std::make_unique<SynthesisWorkers>(program, jobs);
    }
    return m_workers->EnsureStarted() ? m_workers.get() : nullptr;
}

HRESULT SpVoice::SpeakItem(const Item& item, std::uint64_t generation)
{
    AudioSink* sink = SinkOf(item.output);
    SinkLayout layout;
    if (HRESULT hr = sink->Layout(layout); FAILED(hr))
        return hr;
    SampleConverter converter(EspeakEngine::kSampleRate, layout.rate, layout.channels);
    if (!converter.IsValid())
        return SPERR_UNSUPPORTED_FORMAT;

    std::vector<std::int16_t> frames;
    HRESULT writeStatus = sink->Status();
    auto deliver = [&]() -> bool {
        if (!frames.empty() && SUCCEEDED(writeStatus))
            writeStatus = sink->Write(frames.data(), frames.size() / layout.channels);
        frames.clear();
        return SUCCEEDED(writeStatus);
    };
    auto stopped = [&] { return m_purges != generation || FAILED(writeStatus); };

    // Mandarin voices read what the front end decides; the others read the
    // text themselves. The front end runs here, once, whoever synthesises.
    const std::shared_ptr<const reading::Reader> reader = ReaderForVoice(item.engineVoice);
    const std::string englishVoice = EnglishVoiceFor(item.engineVoice);
    SpeechTextPieces pieces(item.text, kSpeechPieceUnits);
    auto nextPiece = [&](SynthesisPiece& out) {
        const std::size_t start = pieces.Position();
        std::u16string_view piece;
        bool endsClause = false;
        if (!pieces.Next(piece, endsClause))
            return false;
        out.position = static_cast<unsigned long>(start);
        out.length = static_cast<unsigned long>(pieces.Position() - start);
        // Inside the text a piece that ends a sentence keeps its pause; the
        // text's own end has none, as when eSpeak NG reads a text whole.
        // A text that trails off (他说……) ends with the pause an ellipsis makes.
        const bool endPause = pieces.AtEnd() ? EndsWithEllipsis(piece) : endsClause;
        const int speed = WordsPerMinute(m_rate);
        out.parts.clear();
        if (!reader) {
            out.parts.push_back({SpeechTextToUtf8(piece), item.engineVoice, speed, false});
        } else {
            for (reading::SpokenPart& part : reader->Speak(piece)) {
                const bool english = part.language == reading::SpokenPart::Language::English;
                out.parts.push_back({std::move(part.text), english ? englishVoice : item.engineVoice, speed, false});
            }
        }
        if (!out.parts.empty())
            out.parts.back().endPause = endPause;
        return true;
    };
    auto pieceStarts = [&](const SynthesisPiece& piece) {
        m_piecePosition = piece.position;
        m_pieceLength = piece.length;
    };
    auto audio = [&](const std::int16_t* samples, std::size_t count) {
        if (stopped())
            return false;
        converter.Process(samples, count, m_volume, frames);
        return deliver();
    };

    HRESULT hr;
    if (SynthesisWorkers* workers = WorkersFor(*sink, item.text.size()))
        hr = workers->Synthesize(nextPiece, pieceStarts, audio, stopped);
    else
        hr = SynthesizeHere(nextPiece, pieceStarts, audio, stopped);
    if (FAILED(hr))
        return hr;
    if (stopped())
        return writeStatus;
    converter.Finish(frames);
    deliver();
    return writeStatus;
}

}  // namespace sapi
