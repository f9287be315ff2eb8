#pragma once
// Cutting Chinese text into words: the most probable path through the words
// of the dictionary, each word as likely as it is common. A character that
// starts no word stands alone at a cost beyond every word's.

#include "reading/Dictionary.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace reading {

inline constexpr std::uint32_t kNotAWord = 0xFFFFFFFF;

struct Token {
    std::uint32_t start;   // in UTF-16 units of the text
    std::uint32_t length;  // in UTF-16 units
    std::uint32_t word;    // the dictionary's word, or kNotAWord
};

// Segments text[begin, end), which should hold Chinese characters only.
void Segment(const Dictionary& dictionary, std::u16string_view text, std::size_t begin, std::size_t end,
             std::vector<Token>& tokens);

}  // namespace reading
