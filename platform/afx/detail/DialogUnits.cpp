/*
 * Scales whole numbers by a fraction, for turning dialog units and point sizes into pixels.
 */
#include "platform/afx/detail/DialogUnits.h"

namespace afx::detail {

int MulDiv(int value, int numerator, int denominator)
{
    // Widened so the product cannot overflow. Halves round away from zero: 5 * 3 / 2 gives 8, and
    // -5 * 3 / 2 gives -8.
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product >= 0 ? product + denominator / 2 : product - denominator / 2) / denominator);
}

}  // namespace afx::detail
