#pragma once
// Dialog units to pixels, as Windows converts them.

namespace afx::detail {

// value * numerator / denominator, rounded to the nearest.
int MulDiv(int value, int numerator, int denominator);

}  // namespace afx::detail
