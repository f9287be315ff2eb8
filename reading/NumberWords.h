#pragma once
// Numbers written in digits, said in Chinese words.

#include <string>
#include <string_view>

namespace reading {

// An integer given as its decimal digits (at most 16, leading zeros ignored):
// 1998 → 一千九百九十八, 10 → 十, 110 → 一百一十, 10010 → 一万零一十. With
// `twoAsLiang`, a 2 leading the number or a 万/亿 section before 千, 万 or
// 亿 is 两 (2000 → 两千, 2万 → 两万), and a lone 2 is 两 (2个 → 两个).
std::u16string IntegerWords(std::string_view digits, bool twoAsLiang = false);

// Each digit as its own word: 2024 → 二〇二四 (years), 138 → 一三八 (phone numbers).
std::u16string DigitWords(std::string_view digits, bool zeroAsLing = false);

// A number with a fraction: 3.14 → 三点一四.
std::u16string DecimalWords(std::string_view integerDigits, std::string_view fractionDigits);

}  // namespace reading
