#pragma once
// The part of sherpa-onnx's C interface that natural voices use, declared here
// because the runtime comes without a header. It is written for one version
// only, the one scripts/neural-runtime.pin fetches: the layout of these
// structures changes between versions, and a library of another version would
// read the settings from the wrong places without noticing. So the runtime is
// refused unless it names this version (NeuralRuntime.cpp), and the build
// refuses a pin of another version than the one named below.
//
// The structures are passed by pointer to the library, which reads every
// field: each family's settings are in the order and with the types the
// library has, including the families Tembrix does not use, as they lie
// inside the one configuration. A field left zero or null takes the library's
// default. Texts are UTF-8.

#include <cstdint>

namespace engine::neural {

// The version the declarations below are of, as SherpaOnnxGetVersionStr says it.
inline constexpr const char* kSherpaOnnxVersion = "1.13.4";

extern "C" {

// A model of the VITS family: its graph, the lexicon and the tokens it reads.
struct SherpaOnnxOfflineTtsVitsModelConfig {
    const char* model;
    const char* lexicon;
    const char* tokens;
    const char* data_dir;  // eSpeak NG's data, for models phonemised by it
    float noise_scale;
    float noise_scale_w;
    float length_scale;    // 1 / speed
    const char* dict_dir;  // no longer read
};

// A model of the Matcha family: an acoustic model and the vocoder that turns
// its spectrogram into samples.
struct SherpaOnnxOfflineTtsMatchaModelConfig {
    const char* acoustic_model;
    const char* vocoder;
    const char* lexicon;
    const char* tokens;
    const char* data_dir;
    float noise_scale;
    float length_scale;
    const char* dict_dir;  // no longer read
};

// A model of the Kokoro family, with its speakers' styles (voices.bin).
struct SherpaOnnxOfflineTtsKokoroModelConfig {
    const char* model;
    const char* voices;
    const char* tokens;
    const char* data_dir;
    float length_scale;
    const char* dict_dir;  // no longer read
    const char* lexicon;   // one or more files, separated by commas
    const char* lang;
};

// The families below are not used; they are declared for their room in the
// configuration.
struct SherpaOnnxOfflineTtsKittenModelConfig {
    const char* model;
    const char* voices;
    const char* tokens;
    const char* data_dir;
    float length_scale;
};

struct SherpaOnnxOfflineTtsZipvoiceModelConfig {
    const char* tokens;
    const char* encoder;
    const char* decoder;
    const char* vocoder;
    const char* data_dir;
    const char* lexicon;
    float feat_scale;
    float t_shift;
    float target_rms;
    float guidance_scale;
};

struct SherpaOnnxOfflineTtsPocketModelConfig {
    const char* lm_flow;
    const char* lm_main;
    const char* encoder;
    const char* decoder;
    const char* text_conditioner;
    const char* vocab_json;
    const char* token_scores_json;
    int32_t voice_embedding_cache_capacity;
};

struct SherpaOnnxOfflineTtsSupertonicModelConfig {
    const char* duration_predictor;
    const char* text_encoder;
    const char* vector_estimator;
    const char* vocoder;
    const char* tts_json;
    const char* unicode_indexer;
    const char* voice_style;
};

// Exactly one family is filled in.
struct SherpaOnnxOfflineTtsModelConfig {
    SherpaOnnxOfflineTtsVitsModelConfig vits;
    int32_t num_threads;
    int32_t debug;         // non-zero: the library prints what it does
    const char* provider;  // "cpu" when null
    SherpaOnnxOfflineTtsMatchaModelConfig matcha;
    SherpaOnnxOfflineTtsKokoroModelConfig kokoro;
    SherpaOnnxOfflineTtsKittenModelConfig kitten;
    SherpaOnnxOfflineTtsZipvoiceModelConfig zipvoice;
    SherpaOnnxOfflineTtsPocketModelConfig pocket;
    SherpaOnnxOfflineTtsSupertonicModelConfig supertonic;
};

struct SherpaOnnxOfflineTtsConfig {
    SherpaOnnxOfflineTtsModelConfig model;
    const char* rule_fsts;  // the library's own text normalisation: never used, our front end reads the text
    int32_t max_num_sentences;
    const char* rule_fars;
    float silence_scale;
};

// Samples the library made; given back with SherpaOnnxDestroyOfflineTtsGeneratedAudio.
struct SherpaOnnxGeneratedAudio {
    const float* samples;  // mono, within [-1, 1]
    int32_t n;
    int32_t sample_rate;
};

// How one text is spoken.
struct SherpaOnnxGenerationConfig {
    float silence_scale;  // 1 keeps every pause as the model made it; 0 means the library's 0.2
    float speed;          // 0 means 1
    int32_t sid;          // the speaker of a model with several
    const float* reference_audio;
    int32_t reference_audio_len;
    int32_t reference_sample_rate;
    const char* reference_text;
    int32_t num_steps;
    const char* extra;    // JSON of a family's own settings, or null
};

struct SherpaOnnxOfflineTts;  // opaque

// Called as samples are made; returning 0 stops the text.
using SherpaOnnxGeneratedAudioProgressCallbackWithArg = int32_t (*)(const float* samples, int32_t n,
                                                                   float progress, void* arg);

using SherpaOnnxGetVersionStrFn = const char* (*)();
using SherpaOnnxGetGitSha1Fn = const char* (*)();
// Null when the configuration names a file that is not there; other faults of
// a model end the process (see the notes on checking voices).
using SherpaOnnxCreateOfflineTtsFn = const SherpaOnnxOfflineTts* (*)(const SherpaOnnxOfflineTtsConfig* config);
using SherpaOnnxDestroyOfflineTtsFn = void (*)(const SherpaOnnxOfflineTts* tts);
using SherpaOnnxOfflineTtsSampleRateFn = int32_t (*)(const SherpaOnnxOfflineTts* tts);
using SherpaOnnxOfflineTtsNumSpeakersFn = int32_t (*)(const SherpaOnnxOfflineTts* tts);
// Null when the text gave no samples.
using SherpaOnnxOfflineTtsGenerateWithConfigFn = const SherpaOnnxGeneratedAudio* (*)(
    const SherpaOnnxOfflineTts* tts, const char* text, const SherpaOnnxGenerationConfig* config,
    SherpaOnnxGeneratedAudioProgressCallbackWithArg callback, void* arg);
using SherpaOnnxDestroyOfflineTtsGeneratedAudioFn = void (*)(const SherpaOnnxGeneratedAudio* audio);

}  // extern "C"

// The layout on x86-64, as the library has it: a field moved by a change above
// fails the build rather than the voice.
static_assert(sizeof(SherpaOnnxOfflineTtsVitsModelConfig) == 56);
static_assert(sizeof(SherpaOnnxOfflineTtsMatchaModelConfig) == 56);
static_assert(sizeof(SherpaOnnxOfflineTtsKokoroModelConfig) == 64);
static_assert(sizeof(SherpaOnnxOfflineTtsKittenModelConfig) == 40);
static_assert(sizeof(SherpaOnnxOfflineTtsZipvoiceModelConfig) == 64);
static_assert(sizeof(SherpaOnnxOfflineTtsPocketModelConfig) == 64);
static_assert(sizeof(SherpaOnnxOfflineTtsSupertonicModelConfig) == 56);
static_assert(sizeof(SherpaOnnxOfflineTtsModelConfig) == 416);
static_assert(sizeof(SherpaOnnxOfflineTtsConfig) == 448);
static_assert(sizeof(SherpaOnnxGeneratedAudio) == 16);
static_assert(sizeof(SherpaOnnxGenerationConfig) == 56);

}  // namespace engine::neural
