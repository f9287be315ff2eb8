// How fast each position of the rate slider sounds: a text spoken into a WAV
// file at every rate from -10 to 10, as a save speaks it, with the length of
// the audio and how many times faster than rate 0 that is.
//
//   rate_bench TEXT     TEXT a text file, spoken by the first voice (Mandarin)
//
// The speeds in the voice were chosen from these figures: from 0 upwards each
// step a tenth power of three faster, from 0 downwards equal ratios down to
// the engine's slowest.

#include "app/text/TextFileDecoding.h"
#include "platform/sapi/Sapi.h"
#include "engine/voice/Voice.h"
#include "platform/sapi/WaveFormat.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::u16string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return DecodeTextFile(bytes.str());
}

double SecondsOf(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    return static_cast<double>(info.frames) / info.samplerate;
}

double Speak(ISpVoice* voice, const std::u16string& text, const std::string& path)
{
    CComPtr<ISpStreamFormat> saved;
    voice->GetOutputStream(&saved);
    const WAVEFORMATEX format = sapi::WaveFormatRecord::Pcm(22050, 16, 1).Get();
    CComPtr<ISpStream> stream;
    stream.CoCreateInstance(CLSID_SpStream);
    const std::u16string name(path.begin(), path.end());
    if (FAILED(stream->BindToFile(name.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &format, SPFEI_ALL_EVENTS)) ||
        FAILED(voice->SetOutput(stream, TRUE)) || FAILED(voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr)))
        return -1;
    voice->WaitUntilDone(INFINITE);
    stream.Release();
    voice->SetOutput(saved, FALSE);
    return SecondsOf(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rate_bench TEXT\n");
        return 2;
    }
    const std::u16string text = ReadText(argv[1]);
    CComPtr<ISpVoice> voice;
    if (FAILED(voice.CoCreateInstance(CLSID_SpVoice)))
        return 1;
    const std::string path = "/tmp/tembrix-rate-bench.wav";
    double normal = 0;
    double previous = 0;
    bool faster = true;
    double seconds[21];
    for (LONG rate = -10; rate <= 10; ++rate) {
        voice->SetRate(rate);
        seconds[rate + 10] = Speak(voice, text, path);
        if (rate == 0)
            normal = seconds[10];
    }
    std::printf("rate  words/min  audio s  speed vs 0  aimed at\n");
    for (LONG rate = -10; rate <= 10; ++rate) {
        const double s = seconds[rate + 10];
        const double aim = rate >= 0 ? std::pow(3.0, rate / 10.0) : std::pow(normal / seconds[0], -rate / 10.0);
        std::printf("%+4ld  %9d  %7.2f  %10.3f  %8.3f\n", static_cast<long>(rate), engine::WordsPerMinute(rate), s,
                    normal / s, aim);
        if (rate > -10 && s >= previous)
            faster = false;
        previous = s;
    }
    std::remove(path.c_str());
    std::printf("every step faster than the one below: %s\n", faster ? "yes" : "NO");
    return faster ? 0 : 1;
}
