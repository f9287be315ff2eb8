#pragma once
// The format of audio an output takes: how samples are coded, their rate,
// channels and size. The voice delivers 16-bit frames at the output's rate
// and channels; a file codes them as its format says.

#include <string>
#include <vector>

namespace engine {

enum class Encoding {
    Pcm,     // 8-bit unsigned or 16-bit signed samples
    ALaw,
    MuLaw,
    MsAdpcm,
    Gsm610,
    Other,   // a coding no output writes
};

struct AudioFormat {
    Encoding encoding = Encoding::Pcm;
    unsigned rate = 22050;      // frames a second
    unsigned channels = 1;
    unsigned bits = 16;         // bits a sample, as stored
    unsigned blockAlign = 2;    // bytes of one block: one frame for PCM, A-law and mu-law

    bool operator==(const AudioFormat&) const = default;
};

// Linear PCM of `bits` (8 or 16) at `rate` with `channels`.
AudioFormat PcmFormat(unsigned rate, unsigned bits, unsigned channels);

// The synthesiser's own format: 22050 Hz, mono, 16-bit.
inline constexpr unsigned kSpeechRate = 22050;

// The 36 PCM formats the program offers: 8000, 11025, 12000, 16000, 22050,
// 24000, 32000, 44100 and 48000 Hz, each in 8 and 16 bits, each mono and
// stereo, in that order.
std::vector<AudioFormat> OfferedFormats();

// The name a format is offered by: "22kHz 16 Bit Mono" (the rate in whole
// kilohertz, rounded down).
std::string FormatName(const AudioFormat& format);

}  // namespace engine
