// Compares how speech files join their pieces: the length, the sample-to-sample
// jumps large enough to be heard as clicks, and the pauses, so that audio made
// by several engines can be set beside audio made by one.
//
//   wav_joins FILE...

#include <sndfile.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wav_joins FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        SF_INFO info{};
        SNDFILE* file = sf_open(argv[i], SFM_READ, &info);
        if (!file) {
            std::fprintf(stderr, "%s: %s\n", argv[i], sf_strerror(nullptr));
            return 1;
        }
        // A jump of half the full scale between neighbouring samples is a click;
        // a pause is a run of samples within 1 % of full scale.
        constexpr int kClick = 16384;
        constexpr int kQuiet = 328;
        const long long pauseFrames = info.samplerate;  // a second
        std::vector<short> block(static_cast<std::size_t>(65536 * info.channels));
        long long clicks = 0, pauses = 0, quietRun = 0, longestQuiet = 0;
        int previous = 0;
        sf_count_t read;
        while ((read = sf_readf_short(file, block.data(), 65536)) > 0) {
            for (sf_count_t f = 0; f < read; ++f) {
                const int sample = block[static_cast<std::size_t>(f * info.channels)];
                clicks += std::abs(sample - previous) > kClick;
                previous = sample;
                if (std::abs(sample) <= kQuiet) {
                    ++quietRun;
                } else {
                    pauses += quietRun >= pauseFrames;
                    longestQuiet = std::max(longestQuiet, quietRun);
                    quietRun = 0;
                }
            }
        }
        sf_close(file);
        std::printf("%s: %.2f s, %lld clicks, %lld pauses of a second or more, longest pause %.2f s\n", argv[i],
                    static_cast<double>(info.frames) / info.samplerate, clicks, pauses,
                    static_cast<double>(longestQuiet) / info.samplerate);
    }
    return 0;
}
