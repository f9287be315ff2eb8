#pragma once
// The installed voices as the program offers them: eSpeak NG's voices, one a
// language, with a Chinese and an English name, Mandarin first (the interface
// language's voice) and a female Mandarin voice after it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct VoiceInfo {
    std::string id;             // the language tag, "cmn-latn-pinyin"; a variant adds to it: "…-female"
    std::string engineVoice;    // as eSpeak NG selects it: "sit/cmn-Latn-pinyin+f2"
    std::u16string chineseName; // "中文（普通话，女声）": unique among the voices
    std::u16string englishName; // "Chinese (Mandarin, female)"
    bool readsThroughFrontEnd = false;  // a Mandarin voice, which reads through the reading dictionary

    bool operator==(const VoiceInfo&) const = default;
};

// Every installed voice, built once; empty when the synthesiser cannot start.
const std::vector<VoiceInfo>& InstalledVoices();

// The voice of an id (any case) or a Chinese name (exactly), if installed.
std::optional<VoiceInfo> FindVoice(std::string_view idOrChineseName);

}  // namespace engine
