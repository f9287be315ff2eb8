// Measures the reading front end alone on a whole novel:
//
//   reading_bench NOVEL
//
// prints the time to load the dictionary (best of five) and OpenCC's
// Traditional-to-Simplified tables (on the first Traditional text a reader
// meets), the speed of turning the novel into what the Mandarin voice says
// (best of three, in characters a second), and the peak memory of the process.

#include "bench/NovelLines.h"
#include "reading/Reader.h"
#include "reading/SharedDictionary.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reading_bench NOVEL\n");
        return 2;
    }
    const std::u16string text = ReadNovel(argv[1]);

    const std::string path = reading::DictionaryPath();
    double bestLoad = 1e9;
    std::shared_ptr<const reading::Dictionary> dictionary;
    for (int i = 0; i < 5; ++i) {
        reading::DictionaryError error;
        const auto start = Clock::now();
        dictionary = reading::Dictionary::Load(path, error);
        bestLoad = std::min(bestLoad, std::chrono::duration<double>(Clock::now() - start).count());
        if (!dictionary) {
            std::fprintf(stderr, "reading_bench: %s: %s\n", path.c_str(), error.detail.c_str());
            return 1;
        }
    }
    // OpenCC's tables load when a reader first meets Traditional text.
    double traditionalLoad = 0;
    {
        const reading::Reader fresh(dictionary);
        const auto start = Clock::now();
        fresh.Speak(u"銀行行長說：還錢。");
        traditionalLoad = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const reading::Reader reader(dictionary);

    const std::vector<std::u16string_view> lines = LinesOf(text);
    double bestRun = 1e9;
    std::size_t parts = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        parts = 0;
        for (std::u16string_view line : lines)
            parts += reader.Speak(line).size();
        bestRun = std::min(bestRun, std::chrono::duration<double>(Clock::now() - start).count());
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("dictionary load %.1f ms (best of 5), Traditional tables %.1f ms; front end on %zu characters: "
                "%.3f s, %.2f million characters a second (best of 3, %zu parts); peak memory %.1f MB\n",
                bestLoad * 1000, traditionalLoad * 1000, text.size(), bestRun, text.size() / bestRun / 1e6, parts,
                usage.ru_maxrss / 1024.0);
    return 0;
}
