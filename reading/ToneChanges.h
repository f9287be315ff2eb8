#pragma once
// The tone changes of 一 and 不 before the next syllable, which the word list
// leaves to the reader: 一 is yí before a fourth tone and yì before the
// others (一个 yí gè, 一起 yì qǐ), but stays yī as a number (第一, 十一,
// 一九九八), at the end of a word (统一) and where the word says so (一楼);
// 不 is bú before a fourth tone (不是 bú shì). Third tones are left to the
// voice, which changes them itself.

#include "reading/HanReader.h"

#include <string_view>
#include <vector>

namespace reading {

class ToneChanges {
public:
    explicit ToneChanges(const Dictionary& dictionary);

    // Changes the readings of the characters of `text` in place.
    void Apply(std::u16string_view text, std::vector<ReadChar>& chars) const;

private:
    const Dictionary& m_dictionary;
    SyllableId m_yi1, m_yi2, m_yi4, m_bu2, m_bu4;
};

}  // namespace reading
