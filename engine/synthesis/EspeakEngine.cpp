#include "engine/synthesis/EspeakEngine.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <pthread.h>

namespace engine {

static_assert(EspeakEngine::kNormalWordsPerMinute == espeakRATE_NORMAL);
static_assert(EspeakEngine::kSlowestWordsPerMinute == espeakRATE_MINIMUM);

namespace {

std::mutex g_engineLock;  // guards every call into the library

struct SynthesisContext {
    const EspeakEngine::AudioCallback* onAudio;
    bool stopped = false;
};

int OnSynthesizedAudio(short* samples, int count, espeak_EVENT* events)
{
    auto* context = events ? static_cast<SynthesisContext*>(events->user_data) : nullptr;
    if (!context || !samples || count <= 0)
        return 0;
    if (!(*context->onAudio)(samples, static_cast<std::size_t>(count))) {
        context->stopped = true;
        return 1;
    }
    return 0;
}

bool CanStartThread()
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) != 0)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

}  // namespace

EspeakEngine& EspeakEngine::Instance()
{
    static EspeakEngine engine;
    return engine;
}

Result<> EspeakEngine::Initialize()
{
    static const Result<> result = [] {
        std::lock_guard lock(g_engineLock);
        // eSpeak NG starts a thread as it initialises and aborts the whole
        // process, with no message, when it cannot. So whether one can start
        // is found out first.
        if (!CanStartThread())
            return Result<>(Error{Failure::NoThread});
        // Blocks of 50 ms keep purging and the first sound on the device prompt.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate != static_cast<int>(kSampleRate))
            return Result<>(Error{Failure::NoEngine});
        espeak_SetSynthCallback(OnSynthesizedAudio);
        return Result<>();
    }();
    return result;
}

std::vector<EspeakVoice> EspeakEngine::Voices()
{
    std::vector<EspeakVoice> voices;
    if (!Initialize().Ok())
        return voices;
    std::lock_guard lock(g_engineLock);
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        EspeakVoice voice;
        voice.identifier = (*v)->identifier ? (*v)->identifier : "";
        voice.name = (*v)->name ? (*v)->name : "";
        // The language list is pairs of a priority byte and a tag; the first tag names the voice.
        if ((*v)->languages && (*v)->languages[0])
            voice.language = (*v)->languages + 1;
        voice.gender = (*v)->gender;
        voices.push_back(voice);
    }
    return voices;
}

namespace {

// Loading a voice reads its files and its language's dictionary; it is done
// only when the voice changes. Called with the engine's lock held.
Result<> UseVoice(const std::string& voice)
{
    static std::string loadedVoice;
    if (voice != loadedVoice) {
        if (espeak_SetVoiceByName(voice.c_str()) != EE_OK)
            return Error{Failure::NoSuchVoice, 0, {}, voice};
        loadedVoice = voice;
    }
    return {};
}

}  // namespace

Result<> EspeakEngine::LoadVoice(const std::string& voice)
{
    if (Result<> hr = Initialize(); !hr.Ok())
        return hr;
    std::lock_guard lock(g_engineLock);
    return UseVoice(voice);
}

Result<> EspeakEngine::Synthesize(const std::string& utf8, const std::string& voice, int wordsPerMinute,
                                 bool endPause, const AudioCallback& onAudio, bool phonemes)
{
    if (Result<> hr = Initialize(); !hr.Ok())
        return hr;
    std::lock_guard lock(g_engineLock);
    if (Result<> hr = UseVoice(voice); !hr.Ok())
        return hr;
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    SynthesisContext context{&onAudio};
    // Plain UTF-8: no espeakSSML, so angle brackets are text like any other.
    const unsigned flags = espeakCHARS_UTF8 | (endPause ? espeakENDPAUSE : 0) | (phonemes ? espeakPHONEMES : 0);
    const espeak_ERROR error = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, &context);
    if (error != EE_OK && !context.stopped)
        return Error{Failure::Failed};
    return {};
}

}  // namespace engine
