#pragma once
// Latin tokens that a listener hears by their parts, never dropped:
// - e-mail and web addresses: their words, @ as at, a dot as 点, a slash as
//   斜杠, a colon as 冒号, digits one by one (test@163.example.com → test at
//   一六三点example点com);
// - the names of languages and platforms written with signs: C++, C#, F#,
//   .NET ("C plus plus", "C sharp", "dot net");
// - a letter, 2 and a letter that stand for a trade between two sides: B2B,
//   B2C, C2C, P2P, O2O → "B to C" (4S店, 5G and 3D keep the digit in Chinese);
// - a name or a code of letters and digits (xinghe2020, abc123456, A1B2):
//   its digits one by one, and a run of small letters before them spelt out
//   letter by letter (x i n g h e 二零二零); a run with capitals (iPhone, MP)
//   is left to be read as it is.
//
// As the readers of numbers, ReadLatinToken is given `pos` where a token
// starts; when it is one of these it moves `pos` past it, writes what is said
// and returns true.

#include "reading/NumberText.h"

#include <string>

namespace reading {

bool ReadLatinToken(const NumberText& text, std::size_t& pos, std::u16string& out);

}  // namespace reading
