#include "engine/AudioFormat.h"

namespace engine {

AudioFormat PcmFormat(unsigned rate, unsigned bits, unsigned channels)
{
    return AudioFormat{Encoding::Pcm, rate, channels, bits, channels * bits / 8};
}

std::vector<AudioFormat> OfferedFormats()
{
    std::vector<AudioFormat> formats;
    for (const unsigned rate : {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u})
        for (const unsigned bits : {8u, 16u})
            for (const unsigned channels : {1u, 2u})
                formats.push_back(PcmFormat(rate, bits, channels));
    return formats;
}

std::string FormatName(const AudioFormat& format)
{
    return std::to_string(format.rate / 1000) + "kHz " + std::to_string(format.bits) + " Bit " +
           (format.channels == 1 ? "Mono" : "Stereo");
}

}  // namespace engine
