/*
 * Gives the audio tests their ways to produce sound, capture it and measure it. Speech goes
 * through a SAPI voice into a file stream, and the file can then be read back with libsndfile or
 * examined by ffmpeg and ffprobe run as child processes. Live playback is captured by a recorder
 * whose thread appends blocks from a PulseAudio monitor source to a buffer, guarded by a lock,
 * while the wait methods test that buffer as it grows. Most failures come back as an empty, null
 * or negative result, so callers need to check before they measure.
 */
#include "support/Audio.h"

#include "platform/sapi/WaveFormat.h"
#include "support/Process.h"

#include <pulse/simple.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport {

// Returns interleaved samples, so a stereo file yields two values per frame. A file that cannot be
// opened gives an empty vector, the same as a file with no audio.
std::vector<short> ReadSamples(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    // The vector was sized from the header; shrinking it to the count actually read keeps zeros
    // that were never decoded off the end.
    samples.resize(static_cast<std::size_t>(sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()))));
    sf_close(file);
    return samples;
}

// Keeps the header's claims apart from what decodes: frames and seconds come from the header,
// decodedFrames from reading to the end, so a test can spot a mismatch.
WavInfo ReadWav(const std::filesystem::path& path)
{
    WavInfo info;
    SF_INFO sf{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sf);
    if (!file)
        return info;
    info.opened = true;
    info.rate = sf.samplerate;
    info.channels = sf.channels;
    info.format = sf.format;
    info.frames = sf.frames;
    info.seconds = sf.samplerate ? static_cast<double>(sf.frames) / sf.samplerate : 0;
    // A window is a fiftieth of a second, 960 frames at 48000 Hz. The minimum of 1 keeps rates
    // below 50 from giving an empty window, which would end the loop at once.
    const sf_count_t window = std::max(1, sf.samplerate / 50);
    std::vector<float> buffer(static_cast<size_t>(window * sf.channels));
    long long windows = 0;
    long long voiced = 0;
    sf_count_t got;
    while ((got = sf_readf_float(file, buffer.data(), window)) > 0) {
        info.decodedFrames += got;
        float windowPeak = 0;
        // The last window may be short, and the buffer beyond the frames just read still holds the
        // previous window.
        for (sf_count_t i = 0; i < got * sf.channels; ++i)
            windowPeak = std::max(windowPeak, std::fabs(buffer[static_cast<size_t>(i)]));
        info.peak = std::max(info.peak, static_cast<double>(windowPeak));
        ++windows;
        // A window counts as voiced by its loudest sample on any channel, above 2% of full scale.
        if (windowPeak > 0.02f)
            ++voiced;
    }
    info.voicedFraction = windows ? static_cast<double>(voiced) / windows : 0;
    sf_close(file);
    return info;
}

WAVEFORMATEX PcmFormat(unsigned rate, unsigned bits, unsigned channels)
{
    return sapi::WaveFormatRecord::Pcm(rate, bits, channels).Get();
}

// Companded audio takes one byte per sample, so the block size equals the channel count: stereo at
// 8000 Hz has blocks of 2 bytes and 16000 bytes a second.
WAVEFORMATEX CompandedFormat(WORD tag, unsigned rate, unsigned channels)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 8;
    f.nBlockAlign = static_cast<WORD>(channels);
    f.nAvgBytesPerSec = channels * rate;
    return f;
}

// Replaces any file already at the path. Null means either the stream object or the file could not
// be created.
CComPtr<ISpStream> BindFile(const std::filesystem::path& path, const WAVEFORMATEX& format)
{
    CComPtr<ISpStream> stream;
    if (FAILED(stream.CoCreateInstance(CLSID_SpStream)))
        return nullptr;
    const std::u16string name(path.u16string());
    if (FAILED(stream->BindToFile(name.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &format, SPFEI_ALL_EVENTS)))
        return nullptr;
    return stream;
}

// Returns once speaking has ended, although the text is queued asynchronously, and gives the voice
// its former output back.
HRESULT SpeakToFile(ISpVoice* voice, const std::filesystem::path& path, const WAVEFORMATEX& format,
                    const std::u16string& text)
{
    CComPtr<ISpStreamFormat> previous;
    HRESULT hr = voice->GetOutputStream(&previous);
    if (FAILED(hr))
        return hr;
    CComPtr<ISpStream> stream = BindFile(path, format);
    if (!stream)
        return E_FAIL;
    hr = voice->SetOutput(stream, TRUE);
    if (SUCCEEDED(hr))
        hr = voice->Speak(text.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
    // Waits even when an earlier step failed, so nothing is still being spoken when the output is
    // switched back. The earlier error takes precedence over the result of the wait.
    const HRESULT waited = voice->WaitUntilDone(INFINITE);
    if (SUCCEEDED(hr))
        hr = waited;
    voice->SetOutput(previous, FALSE);
    return hr;
}

// A failed creation shows only as a null pointer, as the HRESULT is not passed on.
CComPtr<ISpVoice> MakeVoice()
{
    CComPtr<ISpVoice> voice;
    voice.CoCreateInstance(CLSID_SpVoice);
    return voice;
}

// Leaves m_ok unset and starts no thread if connecting or the first read fails. Otherwise
// recording is already under way when the constructor returns.
MonitorRecorder::MonitorRecorder()
{
    pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 2};
    // Fragments of 20 ms, so that what is played shows up at once.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // 20 ms of 16-bit stereo at 48000 Hz is 960 frames, or 3840 bytes.
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(20000, &spec));
    int error = 0;
    pa_simple* connection =
        pa_simple_new(nullptr, "tembrix-tests", PA_STREAM_RECORD, "tembrix_null.monitor", "monitor", &spec, nullptr, &attr, &error);
    if (!connection)
        return;
    // The null sink renders in large blocks until a client asks for less; the
    // first fragment marks the moment it runs at the pace asked for.
    std::vector<std::int16_t> warmUp(960);
    // The read blocks until sound data arrives, and these samples are dropped, so the recording
    // starts after them. On failure no thread exists yet to free the connection.
    if (pa_simple_read(connection, warmUp.data(), warmUp.size() * sizeof(std::int16_t), &error) < 0) {
        pa_simple_free(connection);
        return;
    }
    m_ok = true;
    // From here the thread owns the connection and frees it on leaving its loop. It also uses this
    // object's members, so it must be joined before they are destroyed.
    m_thread = std::thread([this, connection] {
        // 960 samples are 480 stereo frames, so each read takes 10 ms, and the stop flag is looked
        // at between reads.
        std::vector<std::int16_t> block(960);
        int err = 0;
        while (!m_stop) {
            if (pa_simple_read(connection, block.data(), block.size() * sizeof(std::int16_t), &err) < 0)
                break;
            {
                std::lock_guard lock(m_lock);
                m_samples.insert(m_samples.end(), block.begin(), block.end());
            }
            m_grown.notify_all();
        }
        pa_simple_free(connection);
    });
}

MonitorRecorder::~MonitorRecorder()
{
    Stop();
}

// Joins before copying, so the result includes the last block. A second call, or one after a
// failed start, finds no thread to join and simply returns the samples held.
std::vector<std::int16_t> MonitorRecorder::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_lock);
    return m_samples;
}

// The condition runs under the lock, first at once and then as blocks arrive, so it must not call
// back into the recorder. After 30 seconds the result is whatever the condition says then.
bool MonitorRecorder::WaitFor(const std::function<bool(const std::vector<std::int16_t>&)>& done)
{
    std::unique_lock lock(m_lock);
    return m_grown.wait_for(lock, std::chrono::seconds(30), [&] { return done(m_samples); });
}

// Looks at the whole recording, so sound heard earlier satisfies it immediately.
bool MonitorRecorder::WaitForSound()
{
    return WaitFor([](const std::vector<std::int16_t>& samples) { return Peak(samples) > 0.05; });
}

bool MonitorRecorder::WaitForSilence(double seconds)
{
    // Half a second is 24000 frames, or 48000 samples. Doubling after the cast keeps the tail on
    // whole stereo frames.
    const auto tail = static_cast<std::size_t>(seconds * 48000) * 2;
    // Demands exact zeros. Silence before playback passes too, so wait for sound first when the
    // end of speech is meant.
    return WaitFor([tail](const std::vector<std::int16_t>& samples) {
        return samples.size() >= tail &&
               std::all_of(samples.end() - static_cast<long>(tail), samples.end(), [](std::int16_t s) { return s == 0; });
    });
}

// Scales to full scale: -32768 gives 1.0, and an empty recording gives 0.
double Peak(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak / 32768.0;
}

double DecodedSeconds(const std::filesystem::path& path)
{
    constexpr int kRate = 48000;
    const ProcessResult decoded = RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", path.string(), "-f", "s16le",
                                             "-ac", "1", "-ar", std::to_string(kRate), "-"},
                                            "");
    // With "-v error" anything on the error stream is a decoding complaint, so even a zero exit
    // status then yields -1.
    if (decoded.exitStatus != 0 || !decoded.err.empty())
        return -1;
    // Two bytes per mono sample: 96000 bytes make 1.0 second.
    return static_cast<double>(decoded.out.size()) / 2 / kRate;
}

// Yields start times in seconds with titles. Fields are parted by a bar instead of a comma, so
// commas in a title do no harm; lines without a bar are skipped.
std::vector<std::pair<double, std::string>> ChaptersOf(const std::filesystem::path& path)
{
    std::istringstream lines(RunProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                         "chapter=start_time:chapter_tags=title", "-of", "csv=p=0:s=|", path.string()},
                                        {})
                                 .out);
    std::vector<std::pair<double, std::string>> chapters;
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t bar = line.find('|'); bar != std::string::npos)
            chapters.emplace_back(std::stod(line.substr(0, bar)), line.substr(bar + 1));
    return chapters;
}

// Collects tags of the container and of the first stream under lower-case names. "codec" tells the
// attached picture's codec, or "none" without one.
std::map<std::string, std::string> ProbedTags(const std::filesystem::path& path)
{
    const ProcessResult probed =
        RunProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                    "stream=codec_name:stream_disposition=attached_pic:stream_tags:format_tags", "-of", "flat=s=.",
                    path.string()},
                   "");
    std::map<std::string, std::string> found = {{"codec", "none"}};
    std::istringstream lines(probed.out);
    std::string codec;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"')
            value = value.substr(1, value.size() - 2);
        const std::size_t tags = key.find(".tags.");
        if (key.ends_with(".codec_name")) {
            // Remembered because the stream's disposition line comes later and does not repeat the
            // codec.
            codec = value;
        } else if (key.ends_with(".disposition.attached_pic") && value == "1") {
            found["codec"] = codec;
        } else if (tags != std::string::npos && (key.starts_with("format.") || key.starts_with("streams.stream.0."))) {
            std::string name = key.substr(tags + 6);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Keeps the first value when the stream and the container carry the same tag.
            found.emplace(name, value);
        }
    }
    return found;
}

// Copies the picture stream without re-encoding, so the bytes can be compared with those
// MakeTestPicture returns.
std::string AttachedPicture(const std::filesystem::path& path)
{
    return RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", path.string(), "-map", "0:v", "-c", "copy", "-f",
                       "image2pipe", "-"},
                      "")
        .out;
}

std::string MakeTestPicture(const std::filesystem::path& path)
{
    RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1",
                path.string()},
               "");
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
