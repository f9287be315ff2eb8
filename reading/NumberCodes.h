#pragma once
// Numbers that name rather than count, said digit by digit: telephone, room,
// flight and train numbers (1 as 幺, where speakers say it so), postcodes,
// card tails, IP addresses and versions (192.168.1.1 → 一九二点一六八点一点一),
// generations (90后 → 九零后). Amounts stay amounts: digits that a measure
// word or a unit follows count.
//
// As the readers of dates, each is given the digits already read and `pos`
// just after them, moves `pos` past what it reads and returns true.

#include "reading/NumberText.h"

#include <optional>
#include <string>

namespace reading {

// Three or more numbers joined by dots: an IP address or a version.
bool ReadDotted(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out);
// Groups of digits apart, at least three in each and seven in all:
// 138 1234 5678, 400-800-8888, 010-12345678.
bool ReadTelephone(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out);
// Where a telephone number starts with its area code in brackets,
// "(010) 6275 1234": where its first group starts after them.
std::optional<std::size_t> AfterAreaCode(const NumberText& text, std::size_t bracket);
// The whole of such a number, from its bracket at `pos`.
std::u16string ReadBracketedTelephone(const NumberText& text, std::size_t& pos);
// Digits that start at `start` and end at `pos` and are a code by what is
// around them.
bool ReadCode(const NumberText& text, std::size_t start, std::size_t pos, const std::string& digits, std::u16string& out);

}  // namespace reading
