#pragma once
// Scores of a match, N-M or N:M, said with 比 (湖人队3-2勇士队 → 三比二):
// after 比分 or 以, after a verb of winning or losing earlier in the clause
// (战胜, 负于, 逼平, 击败 …), before one right after it (以3-1战胜), or between
// two teams in a result line. A score is never a fraction or a range.
//
// As the readers of dates, it is given the digits already read (starting at
// `start`) and `pos` just after them, moves `pos` past what it reads and
// returns true.

#include "reading/NumberText.h"

#include <string>

namespace reading {

bool ReadScore(const NumberText& text, std::size_t start, std::size_t& pos, const std::string& first,
               std::u16string& out);

}  // namespace reading
