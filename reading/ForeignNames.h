#pragma once
// Names from other languages written in Chinese characters (塞缪尔, 茜茜,
// 柏拉图): a few characters are read there as transliteration reads them,
// not as they read in Chinese words.

#include "reading/Dictionary.h"

#include <string_view>
#include <vector>

namespace reading {

class ForeignNames {
public:
    explicit ForeignNames(const Dictionary& dictionary);

    // Whether characters that stand side by side, none of them in a word of
    // the dictionary, look like a transliterated name: they hold one of the
    // characters transliteration uses most (尔, 斯, 特, 克, ...).
    static bool LooksTransliterated(std::u32string_view chars);

    // The transliteration reading of `c`, or kNoSyllable where it is the usual one.
    SyllableId Reading(char32_t c) const;

private:
    std::vector<std::pair<char32_t, SyllableId>> m_readings;
};

}  // namespace reading
