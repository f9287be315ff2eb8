// Measures reading an EPUB book's text:
//
//   epub_bench BOOK.epub
//
// prints the characters read, the chapters of its table of contents, and the
// time to read it as "打开txt文件" does (best of three).

#include "app/text/TextFileReading.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: epub_bench BOOK.epub\n");
        return 2;
    }
    double best = 1e9;
    TextFileRead read;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        read = ReadTextFile(argv[1]);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (read.problem != TextFileRead::Problem::None) {
        std::fprintf(stderr, "epub_bench: %s cannot be read\n", argv[1]);
        return 1;
    }
    std::printf("%zu characters, %zu chapters, read in %.3f s (best of 3)\n", read.text.size(), read.chapters.size(),
                best);
    return 0;
}
