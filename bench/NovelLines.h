#pragma once
// A novel as the reading benchmarks give it to the front end: decoded as
// "打开txt文件" decodes it, and cut into its lines. The voice hands the front
// end pieces of at most 200 characters; lines of a novel are of that order.

#include "app/text/TextFileDecoding.h"

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

inline std::u16string ReadNovel(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return DecodeTextFile(bytes.str());
}

// Each line with its line break.
inline std::vector<std::u16string_view> LinesOf(std::u16string_view text)
{
    std::vector<std::u16string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(u'\n', start);
        end = end == std::u16string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}
