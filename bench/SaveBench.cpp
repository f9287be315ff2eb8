// Measures a save as the save dialog runs it, in each file type.
//
//   save_bench TEXT OUT TYPE one            the whole text into the file OUT
//   save_bench TEXT OUT TYPE chapters       split by chapter into the new folder OUT
//
// TYPE is wav, mp3, opus, ogg or flac; the output format is "22kHz 16 Bit
// Mono". Prints the time taken (wall and processor), the bytes written, the
// number of files and the peak memory of the process.

#include "app/text/TextFileDecoding.h"
#include "convert/job/SaveJob.h"
#include "platform/sapi/SynthesisWorkers.h"
#include "platform/sapi/WaveFormat.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The save's log is of no interest here; only whether it ended well.
class QuietReport final : public SaveReport {
public:
    bool failed = false;
    void StartLog(const CString&) override {}
    void AppendLog(const CString& text) override { failed |= text.Str().find(u"出现错误") != std::u16string::npos; }
    void ScrollLog(int) override {}
    void Progress(int, int) override {}
    void BeginHandOver() override {}
    void EndHandOver() override {}
    bool StopRequested() const override { return false; }
};

double ProcessorSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::pair<const char*, sapi::AudioFileType> types[] = {
        {"wav", sapi::AudioFileType::Wav}, {"mp3", sapi::AudioFileType::Mp3}, {"opus", sapi::AudioFileType::Opus},
        {"ogg", sapi::AudioFileType::OggVorbis}, {"flac", sapi::AudioFileType::Flac}};
    const sapi::AudioFileType* type = nullptr;
    for (const auto& [name, value] : types)
        if (argc > 3 && std::strcmp(argv[3], name) == 0)
            type = &value;
    const bool split = argc >= 5 && std::strcmp(argv[4], "chapters") == 0;
    if (!type || argc < 5 || argc > 6 || (!split && std::strcmp(argv[4], "one") != 0)) {
        std::fprintf(stderr, "usage: save_bench TEXT OUT wav|mp3|opus|ogg|flac one|chapters [JOBS]\n");
        return 2;
    }
    // Engines synthesising at once: 1 keeps synthesis in this process.
    if (argc == 6)
        sapi::SetSynthesisJobs(static_cast<unsigned>(std::atoi(argv[5])));
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();

    SaveJob job;
    job.text = CString(DecodeTextFile(bytes.str()));
    job.fileType = *type;
    job.byChapter = split;
    job.album = CString(u"bench");
    CComPtr<ISpAudio> audio;
    const WAVEFORMATEX format = sapi::WaveFormatRecord::Pcm(22050, 16, 1).Get();
    if (FAILED(job.voice.CoCreateInstance(CLSID_SpVoice)) || FAILED(audio.CoCreateInstance(CLSID_SpAudioOut)) ||
        FAILED(audio->SetFormat(SPDFID_WaveFormatEx, &format)) || FAILED(job.voice->SetOutput(audio, TRUE)))
        return 1;

    const std::u16string out(argv[2], argv[2] + std::strlen(argv[2]));
    QuietReport report;
    const auto start = std::chrono::steady_clock::now();
    if (split)
        SaveSplitFiles(job, CString(out), CString(u"part"), report);
    else
        SaveOneFile(job, CString(out), report);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::uintmax_t size = 0;
    int files = 0;
    if (split) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[2]))
            if (entry.path().extension() != ".m3u8") {
                size += entry.file_size();
                ++files;
            }
    } else {
        size = std::filesystem::file_size(argv[2]);
        files = 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("save %s %s: %.3f s, processor %.3f s, %ju bytes in %d files, peak memory %.1f MB%s\n", argv[3],
                argv[4], wall, ProcessorSeconds(usage), size, files, usage.ru_maxrss / 1024.0,
                report.failed ? ", FAILED" : "");
    return report.failed;
}
