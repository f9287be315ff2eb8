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

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

double ProcessorSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<engine::FileType> type = argc > 3 ? engine::FileTypeNamed(argv[3]) : std::nullopt;
    const bool split = argc >= 5 && std::strcmp(argv[4], "chapters") == 0;
    if (!type || argc < 5 || argc > 6 || (!split && std::strcmp(argv[4], "one") != 0)) {
        std::fprintf(stderr, "usage: save_bench TEXT OUT wav|mp3|opus|ogg|flac one|chapters [JOBS]\n");
        return 2;
    }
    // Engines synthesising at once, each a worker process; default: one a core.
    engine::VoiceOptions options;
    if (argc == 6)
        options.synthesisJobs = static_cast<unsigned>(std::atoi(argv[5]));
    engine::Result<std::shared_ptr<engine::Voice>> voice = engine::CreateVoice(options);
    if (!voice.Ok())
        return 1;
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();

    SaveRequest request;
    request.text = DecodeTextFile(bytes.str());
    request.voice = voice.Value();
    request.format = engine::PcmFormat(22050, 16, 1);
    request.kind = split ? SaveKind::NumberedFiles : SaveKind::OneFile;
    request.destination = std::u16string(argv[2], argv[2] + std::strlen(argv[2]));
    request.baseName = u"part";
    request.fileType = *type;
    request.byChapter = split;
    request.album = u"bench";

    // The save's events are of no interest here; only whether it ended well.
    SaveObserver quiet;
    const auto start = std::chrono::steady_clock::now();
    const SaveSummary summary = SaveJob(std::move(request)).Run(quiet);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool failed = summary.FilesSaved() != static_cast<int>(summary.files.size());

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
                failed ? ", FAILED" : "");
    return failed;
}
