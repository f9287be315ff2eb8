// Measures the speech service as the program uses it.
//
//   speech_bench file TEXT OUT.wav RATE BITS CHANNELS   speak a text file into a WAV file
//   speech_bench latency TEXT                           time from Speak to the first sound on the sink
//   speech_bench decode TEXT                            time to decode a text file as "打开txt文件" does
//
// Text files are decoded as the program decodes them. Every mode prints one
// line of figures: seconds taken, seconds of audio, peak memory of the process.

#include "app/text/TextFileDecoding.h"
#include "platform/sapi/Sapi.h"
#include "platform/sapi/WaveFormat.h"

#include <pulse/simple.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using Clock = std::chrono::steady_clock;

namespace {

std::u16string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return DecodeTextFile(bytes.str());
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

long PeakKilobytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int SpeakToFile(const char* textPath, const char* outPath, unsigned rate, unsigned bits, unsigned channels)
{
    const std::u16string text = ReadText(textPath);
    const auto start = Clock::now();
    CComPtr<ISpVoice> voice;
    if (FAILED(voice.CoCreateInstance(CLSID_SpVoice)))
        return 1;
    const WAVEFORMATEX format = sapi::WaveFormatRecord::Pcm(rate, bits, channels).Get();
    CComPtr<ISpStream> stream;
    stream.CoCreateInstance(CLSID_SpStream);
    const std::u16string name(outPath, outPath + std::char_traits<char>::length(outPath));
    if (FAILED(stream->BindToFile(name.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &format, SPFEI_ALL_EVENTS)))
        return 1;
    voice->SetOutput(stream, TRUE);
    voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
    const HRESULT hr = voice->WaitUntilDone(INFINITE);
    voice->SetOutput(nullptr, FALSE);
    stream.Release();
    std::printf("file: %.3f s, status %08x, peak memory %.1f MB, %zu UTF-16 units\n", Seconds(Clock::now() - start),
                static_cast<unsigned>(hr), PeakKilobytes() / 1024.0, text.size());
    return FAILED(hr);
}

int FirstSoundLatency(const char* textPath)
{
    const std::u16string text = ReadText(textPath).substr(0, 200);
    CComPtr<ISpVoice> voice;
    if (FAILED(voice.CoCreateInstance(CLSID_SpVoice)))
        return 1;
    // Record the null sink's monitor; the first fragment marks it running at pace.
    pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(5000, &spec));
    int error = 0;
    pa_simple* monitor = pa_simple_new(nullptr, "bench", PA_STREAM_RECORD, "tembrix_null.monitor", "monitor", &spec,
                                       nullptr, &attr, &error);
    if (!monitor) {
        std::printf("latency: no sound server with a tembrix_null sink\n");
        return 1;
    }
    short block[240];
    // Reads the monitor for a while, so that it runs at pace and holds nothing old.
    auto settle = [&](double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until)
            pa_simple_read(monitor, block, sizeof block, &error);
    };
    settle(2.5);
    for (int round = 0; round < 5; ++round) {
        settle(0.5);
        const auto start = Clock::now();
        voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
        double heard = -1;
        while (heard < 0 && Seconds(Clock::now() - start) < 3) {
            pa_simple_read(monitor, block, sizeof block, &error);
            for (short s : block)
                if (s > 300 || s < -300) {
                    heard = Seconds(Clock::now() - start);
                    break;
                }
        }
        voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
        voice->WaitUntilDone(INFINITE);
        std::printf("latency: first sound on the sink %.0f ms after Speak\n", heard * 1000);
    }
    pa_simple_free(monitor);
    return 0;
}

int Decode(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string bytes = read.str();
    double best = 1e9;
    size_t units = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        units = DecodeTextFile(bytes).size();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    std::printf("decode: %.1f ms for %zu bytes (%zu UTF-16 units), best of 5\n", best * 1000, bytes.size(), units);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "file" && argc == 7)
        return SpeakToFile(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (mode == "latency" && argc == 3)
        return FirstSoundLatency(argv[2]);
    if (mode == "decode" && argc == 3)
        return Decode(argv[2]);
    std::fprintf(stderr, "usage: speech_bench file TEXT OUT.wav RATE BITS CHANNELS | latency TEXT\n");
    return 2;
}
