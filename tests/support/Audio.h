#pragma once
// Audio helpers for tests: reading WAV files back, speaking into files, and
// recording what reaches the test sound server's null sink.

#include "platform/sapi/Sapi.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct WavInfo {
    bool opened = false;
    int rate = 0;
    int channels = 0;
    int format = 0;  // libsndfile's SF_FORMAT_* (major | subtype)
    long long frames = 0;         // as the file's header states
    long long decodedFrames = 0;  // as decoding the file to its end gives
    double seconds = 0;
    double peak = 0;           // largest absolute sample, 0..1
    double voicedFraction = 0; // share of 20 ms windows that are not silence
};

WavInfo ReadWav(const std::filesystem::path& path);

// Every sample of a sound file, channels interleaved; empty when it cannot be read.
std::vector<short> ReadSamples(const std::filesystem::path& path);

WAVEFORMATEX PcmFormat(unsigned rate, unsigned bits, unsigned channels);
WAVEFORMATEX CompandedFormat(WORD tag, unsigned rate, unsigned channels);  // A-law, mu-law

// A file stream bound to `path` in `format`; null when it cannot be made.
CComPtr<ISpStream> BindFile(const std::filesystem::path& path, const WAVEFORMATEX& format);

// Creates a file stream for `path` in `format`, makes it the voice's output,
// speaks `text`, waits, and gives the voice its previous output back.
// Returns the first failure of those steps, WaitUntilDone's included.
HRESULT SpeakToFile(ISpVoice* voice, const std::filesystem::path& path, const WAVEFORMATEX& format,
                    const std::u16string& text);

CComPtr<ISpVoice> MakeVoice();

// Records the null sink's monitor of the test sound server.
class MonitorRecorder {
public:
    MonitorRecorder();
    ~MonitorRecorder();
    bool IsRecording() const { return m_ok; }
    // Wait, for at most half a minute, until the sink has played sound, or
    // until its last `seconds` have been silence. False when that never came.
    bool WaitForSound();
    bool WaitForSilence(double seconds);
    // Stops recording and returns the 16-bit stereo samples at 48 kHz.
    std::vector<std::int16_t> Stop();

private:
    bool WaitFor(const std::function<bool(const std::vector<std::int16_t>&)>& done);

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ok{false};
    std::mutex m_lock;
    std::condition_variable m_grown;
    std::vector<std::int16_t> m_samples;  // guarded by m_lock
    std::thread m_thread;
};

double Peak(const std::vector<std::int16_t>& samples);

// What FFmpeg (Debian's ffmpeg package) makes of a file decoded to its end:
// its length in seconds, or -1 when it cannot decode all of it.
double DecodedSeconds(const std::filesystem::path& path);

// The chapter marks of an audio file as FFmpeg's ffprobe (Debian's ffmpeg
// package) reads them: start in seconds, and title.
std::vector<std::pair<double, std::string>> ChaptersOf(const std::filesystem::path& path);

// What ffprobe reads of a file's tags and cover: "codec", its attached
// picture's codec ("none" without one), and each tag of the file and of its
// audio stream (not the picture's own), keys in lower case.
std::map<std::string, std::string> ProbedTags(const std::filesystem::path& path);

// The bytes of a file's attached picture, as FFmpeg gives them back; empty
// without one.
std::string AttachedPicture(const std::filesystem::path& path);

// A picture FFmpeg makes of its test pattern, of the type `path` ends in
// (.jpg, .png); its bytes.
std::string MakeTestPicture(const std::filesystem::path& path);

}  // namespace testsupport
