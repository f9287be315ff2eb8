#pragma once
// The format of audio an output takes: how samples are coded, their rate,
// channels and size. The voice delivers 16-bit frames at the output's rate
// and channels; a file codes them as its format says.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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
constexpr AudioFormat PcmFormat(unsigned rate, unsigned bits, unsigned channels)
{
    return AudioFormat{Encoding::Pcm, rate, channels, bits, channels * bits / 8};
}

// The synthesiser's own format: 22050 Hz, mono, 16-bit.
inline constexpr unsigned kSpeechRate = 22050;

// The rates the program offers, in frames a second: the one list of them,
// which the command line, the dialogs and the speech service's stream-format
// codes all take.
inline constexpr std::array<unsigned, 9> kOfferedRates = {8000, 11025, 12000, 16000, 22050,
                                                          24000, 32000, 44100, 48000};

// The 36 PCM formats the program offers: each offered rate in 8 and 16 bits,
// each mono and stereo, in that order; so the format at `index` (below
// kOfferedFormatCount) has the rate kOfferedRates[index / 4].
inline constexpr std::size_t kOfferedFormatCount = kOfferedRates.size() * 4;
constexpr AudioFormat OfferedFormat(std::size_t index)
{
    return PcmFormat(kOfferedRates[index / 4], index & 2 ? 16 : 8, index & 1 ? 2 : 1);
}

// All of them, in that order.
std::vector<AudioFormat> OfferedFormats();

// The offered format with this name (any case), if one has it.
std::optional<AudioFormat> OfferedFormatNamed(std::string_view name);

// The name a format is offered by: "22kHz 16 Bit Mono" (the rate in whole
// kilohertz, rounded down), ASCII and ended by a NUL. Made at compile time
// too, where the speech service builds its table of names from it.
using FormatNameText = std::array<char, 40>;

constexpr FormatNameText FormatNameOf(const AudioFormat& format)
{
    FormatNameText name{};
    std::size_t size = 0;
    auto put = [&](std::string_view text) {
        for (const char c : text)
            name[size++] = c;
    };
    auto putNumber = [&](unsigned number) {
        char digits[10] = {};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0)
            name[size++] = digits[--count];
    };
    putNumber(format.rate / 1000);
    put("kHz ");
    putNumber(format.bits);
    put(" Bit ");
    put(format.channels == 1 ? "Mono" : "Stereo");
    return name;
}
// The same name as a string.
std::string FormatName(const AudioFormat& format);

}  // namespace engine
