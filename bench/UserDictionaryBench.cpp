// Measures a large dictionary of the user's own readings:
//
//   user_dictionary_bench NOVEL [ENTRIES]
//
// writes a dictionary of ENTRIES (100 000 unless given) words of the novel
// itself, two to four Chinese characters each with their pinyin, a tenth of
// them written with tone marks and one in twenty as a replacement of a Latin
// word, so that nearly every place of the text starts some entry (the
// hardest case for the matching). Prints the time to read and build it (best
// of five, the folding table that is made once a process measured apart),
// the memory its allocations hold, and the front end's speed on the novel without and
// with it, side by side in one run (best of three each).

#include "bench/NovelLines.h"
#include "platform/base/Utf.h"
#include "reading/HanText.h"
#include "reading/Reader.h"
#include "reading/SharedDictionary.h"
#include "reading/userdict/UserDictionaryFiles.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_set>

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The memory the process's allocations hold now, in MB: what a dictionary
// adds, whether or not the allocator reuses memory freed before.
double AllocatedMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// "yue4" as "yuè": the tone mark on the vowel pinyin puts it on.
std::string WithToneMark(const std::string& toned)
{
    static const char* const kMarked[6][4] = {{"ā", "á", "ǎ", "à"}, {"ē", "é", "ě", "è"}, {"ī", "í", "ǐ", "ì"},
                                              {"ō", "ó", "ǒ", "ò"}, {"ū", "ú", "ǔ", "ù"}, {"ǖ", "ǘ", "ǚ", "ǜ"}};
    const int tone = toned.back() - '0';
    std::string letters = toned.substr(0, toned.size() - 1);
    if (tone < 1 || tone > 4)
        return letters;
    std::size_t at = letters.find_first_of("ae");
    if (at == std::string::npos)
        at = letters.find("ou");
    if (at == std::string::npos)
        at = letters.find_last_of("iouv");
    if (at == std::string::npos)
        return toned;
    const int vowel = std::string_view("aeiouv").find(letters[at]);
    return letters.substr(0, at) + kMarked[vowel][tone - 1] + letters.substr(at + 1);
}

std::string MakeDictionary(const std::u16string& text, const reading::Reader& reader, std::size_t wanted)
{
    std::unordered_set<std::u16string> words;
    std::string file = "# 基准测试用的读音词典\n";
    std::size_t made = 0;
    for (std::size_t length = 2; length <= 4 && made < wanted; ++length) {
        for (std::size_t i = 0; i + length <= text.size() && made < wanted; ++i) {
            const std::u16string word = text.substr(i, length);
            if (!std::all_of(word.begin(), word.end(), [](char16_t c) { return reading::IsHan(c); }) ||
                !words.insert(word).second)
                continue;
            const std::vector<std::string> syllables = reader.PinyinTokens(word);
            if (std::find(syllables.begin(), syllables.end(), "-") != syllables.end())
                continue;
            file += Utf16ToUtf8(word);
            for (const std::string& syllable : syllables)
                file += ' ' + (made % 10 == 0 ? WithToneMark(syllable) : syllable);
            file += '\n';
            if (++made % 20 == 0)
                file += "word" + std::to_string(made) + " = " + Utf16ToUtf8(word) + '\n';
        }
    }
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: user_dictionary_bench NOVEL [ENTRIES]\n");
        return 2;
    }
    const std::size_t wanted = argc > 2 ? std::stoul(argv[2]) : 100000;
    const std::u16string text = ReadNovel(argv[1]);
    const reading::SharedDictionaryLoad load = reading::SharedDictionary();
    if (!load.dictionary) {
        std::fprintf(stderr, "user_dictionary_bench: no reading dictionary at %s\n", load.error.path.c_str());
        return 1;
    }
    const reading::Reader reader(load.dictionary);

    char path[] = "/tmp/user-dictionary-bench-XXXXXX";
    const int fd = mkstemp(path);
    {
        const std::string file = MakeDictionary(text, reader, wanted);
        if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
            std::fprintf(stderr, "user_dictionary_bench: cannot write %s\n", path);
            return 1;
        }
        close(fd);
    }

    // Made once a process, when the first user's dictionary is built.
    auto start = Clock::now();
    reading::WordFolding::Shared();
    const double folding = Seconds(start);

    double bestLoad = 1e9;
    std::size_t entries = 0;
    double memory = 0;
    std::shared_ptr<const reading::UserDictionary> words;
    for (int i = 0; i < 5; ++i) {
        words.reset();
        const double before = AllocatedMegabytes();
        reading::UserDictionaryFiles files(load.dictionary);
        start = Clock::now();
        const reading::UserDictionaryFiles::Refreshed refreshed = files.Refresh({{path, true}});
        bestLoad = std::min(bestLoad, Seconds(start));
        words = refreshed.dictionary;
        entries = words ? words->Size() : 0;
        memory = AllocatedMegabytes() - before;
        if (!refreshed.reports.empty()) {
            std::fprintf(stderr, "user_dictionary_bench: %zu bad lines in the dictionary made\n",
                         refreshed.reports[0].problems.size());
            return 1;
        }
    }
    unlink(path);

    const std::vector<std::u16string_view> lines = LinesOf(text);
    double without = 1e9, with = 1e9;
    for (int i = 0; i < 3; ++i) {
        start = Clock::now();
        for (std::u16string_view line : lines)
            reader.Speak(line);
        without = std::min(without, Seconds(start));
        start = Clock::now();
        for (std::u16string_view line : lines)
            reader.Speak(line, words.get());
        with = std::min(with, Seconds(start));
    }
    std::printf("%zu entries: read and built in %.1f ms (best of 5; folding table %.1f ms once a process), "
                "%.1f MB added; front end on %zu characters: without %.2f, with %.2f million characters a second "
                "(best of 3)\n",
                entries, bestLoad * 1000, folding * 1000, memory, text.size(), text.size() / without / 1e6,
                text.size() / with / 1e6);
    return 0;
}
