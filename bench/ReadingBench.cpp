// Measures the reading front end alone on a whole novel:
//
//   reading_bench NOVEL
//
// prints the time to load the dictionary (best of five) and OpenCC's
// Traditional-to-Simplified tables (on the first Traditional text a reader
// meets), the speed of turning the novel into what the Mandarin voice says
// (best of three, in characters a second), and the peak memory of the process.

#include "app/text/TextFileDecoding.h"
#include "reading/Reader.h"
#include "reading/SharedDictionary.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reading_bench NOVEL\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::u16string text = DecodeTextFile(bytes.str());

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

    // The voice hands the front end pieces of at most 200 characters; lines
    // of a novel are of that order.
    std::vector<std::u16string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(u'\n', start);
        end = end == std::u16string::npos ? text.size() : end + 1;
        lines.push_back(std::u16string_view(text).substr(start, end - start));
        start = end;
    }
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
