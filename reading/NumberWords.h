#pragma once
// Numbers written in digits, said in Chinese words.

#include <string>
#include <string_view>

namespace reading {

// An integer given as its decimal digits (at most 16, leading zeros ignored):
// 1998 → 一千九百九十八, 10 → 十, 110 → 一百一十, 10010 → 一万零一十, and 2
// before 千, 万 or 亿 as 两 (2000 → 两千, 20000 → 两万). With `counting`, the
// number counts something (2个 → 两个): a lone 2 is 两 as well.
std::u16string IntegerWords(std::string_view digits, bool counting = false);

// How digits read one by one sound.
enum class DigitStyle {
    Year,   // 2008 → 二〇〇八
    Plain,  // IP addresses, versions, 90后: 192 → 一九二, 00 → 零零
    Code,   // telephone, room, flight numbers: 1 as 幺, 0 as 零 (110 → 幺幺零)
};
std::u16string DigitWords(std::string_view digits, DigitStyle style);

// A number with a fraction: 3.14 → 三点一四.
std::u16string DecimalWords(std::string_view integerDigits, std::string_view fractionDigits);

}  // namespace reading
