#pragma once
// Numbers and symbols as a listener expects to hear them, in Chinese words:
// 2024年 → 二〇二四年, 3.5元 → 三点五元, 20% → 百分之二十, 12:30 → 十二点三十分,
// 3/4 → 四分之三, 3-5天 → 三到五天, -5℃ → 零下五摄氏度, 13800138000 → digit by
// digit, 2个 → 两个, 10km → 十公里, ¥100 → 一百元, full-width digits and letters
// as their ASCII forms. Chinese numerals and everything else stay as written.

#include <string>
#include <string_view>

namespace reading {

std::u16string Normalize(std::u16string_view text);

}  // namespace reading
