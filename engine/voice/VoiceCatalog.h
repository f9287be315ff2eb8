#pragma once
// The installed voices as the program offers them: eSpeak NG's voices, one a
// language, with a Chinese and an English name, Mandarin first (the interface
// language's voice) and a female Mandarin voice after it; and the natural
// voices a user added, which are found apart (NaturalVoices.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One speaker of a natural voice: the folder it was checked in, and what the
// check found of it (engine/neural/VoiceCheck.h).
struct NaturalVoiceInfo {
    std::string folder;
    unsigned speaker = 0;          // the model's number for it, from 0
    unsigned sampleRate = 0;       // of the voice's samples
    std::uint64_t modelBytes = 0;  // of its models, which each worker that reads with it holds in memory
    std::vector<std::string> files;  // every file it is loaded from

    bool operator==(const NaturalVoiceInfo&) const = default;
};

struct VoiceInfo {
    std::string id;             // the language tag, "cmn-latn-pinyin"; a variant adds to it: "…-female";
                                // a natural voice's "neural:FOLDER NAME", with ":SPEAKER" for a model of several
    std::string engineVoice;    // as eSpeak NG selects it: "sit/cmn-Latn-pinyin+f2"; empty for a natural voice
    std::u16string chineseName; // "中文（普通话，女声）": unique among the voices
    std::u16string englishName; // "Chinese (Mandarin, female)"
    bool readsThroughFrontEnd = false;  // Mandarin or natural, which read through the reading dictionary
    std::optional<NaturalVoiceInfo> natural;  // set for a natural voice

    bool operator==(const VoiceInfo&) const = default;
};

// Every installed voice of eSpeak NG, built once; empty when the synthesiser
// cannot start.
const std::vector<VoiceInfo>& InstalledVoices();

// The installed voices, then the natural voices (NaturalVoices()): every
// voice offered, built once; finding the natural ones may check them.
const std::vector<VoiceInfo>& OfferedVoices();

// The voice of an id (any case) or a Chinese name (exactly), if offered. The
// natural voices are looked through only when no installed voice is so named.
std::optional<VoiceInfo> FindVoice(std::string_view idOrChineseName);

}  // namespace engine
