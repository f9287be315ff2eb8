#pragma once
// Units of measure and currencies written beside numbers, and what is said
// for them. Where a listener accepts either word the table says which one is
// said and why.

#include <optional>
#include <string_view>

namespace reading {

struct UnitWord {
    std::size_t length;     // units of the text it takes
    std::u16string_view said;
    bool counts;            // the number before it counts (2kg → 两千克)
    bool temperature;       // a minus before it is 零下
};

// The unit that `text` starts with, or nothing. A unit is not the start of a
// longer Latin word ("10 men" holds none).
std::optional<UnitWord> UnitAt(std::u16string_view text);

struct CurrencyWord {
    std::size_t length;
    std::u16string_view said;
};

// A currency sign that starts `text` ($, ¥, €, £, ₩, ₽, HK$, NT$, A$, C$ …).
std::optional<CurrencyWord> CurrencySignAt(std::u16string_view text);
// A currency code that starts `text` as a word of its own (USD, CNY, HKD …).
std::optional<CurrencyWord> CurrencyCodeAt(std::u16string_view text);

}  // namespace reading
