/*
 * Parses integers in two steps: ScanInteger separates the sign and gathers a magnitude capped at
 * UINT_MAX, then AfxParseSigned or AfxParseUnsigned fits it to its own type. When no digit is
 * found, the caller's value stays untouched.
 */
#include "platform/afxcore/NumberText.h"

#include <climits>

namespace {

bool IsBlank(WCHAR c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Reads blanks, a sign and digits. The magnitude stops at 2^32 - 1, and
// overflow records that the digits went beyond it.
bool ScanInteger(const CString& text, bool& negative, unsigned long long& magnitude, bool& overflow)
{
    const int length = text.GetLength();
    int i = 0;
    while (i < length && IsBlank(text.GetAt(i)))
        ++i;
    negative = false;
    if (i < length && (text.GetAt(i) == u'+' || text.GetAt(i) == u'-')) {
        negative = text.GetAt(i) == u'-';
        ++i;
    }
    magnitude = 0;
    overflow = false;
    const int firstDigit = i;
    for (; i < length && text.GetAt(i) >= u'0' && text.GetAt(i) <= u'9'; ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(text.GetAt(i) - u'0');
        // Capping after each digit keeps the 64-bit product from overflowing. Any further digit
        // exceeds the limit again, so the cap holds.
        if (magnitude > UINT_MAX) {
            overflow = true;
            magnitude = UINT_MAX;
        }
    }
    return i > firstDigit;
}

}  // namespace

bool AfxParseSigned(const CString& text, int& value)
{
    bool negative = false;
    bool overflow = false;
    unsigned long long magnitude = 0;
    if (!ScanInteger(text, negative, magnitude, overflow))
        return false;
    // Negatives reach one further: "-2147483648" has magnitude INT_MAX + 1 and is negated in 64
    // bits. The overflow flag is not needed, as a capped magnitude exceeds both limits.
    if (negative)
        value = magnitude > static_cast<unsigned long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-static_cast<long long>(magnitude));
    else
        value = magnitude > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(magnitude);
    return true;
}

bool AfxParseUnsigned(const CString& text, UINT& value)
{
    bool negative = false;
    bool overflow = false;
    unsigned long long magnitude = 0;
    if (!ScanInteger(text, negative, magnitude, overflow))
        return false;
    // Checked before the sign, so "-5000000000" gives UINT_MAX and not 1, the negated cap modulo
    // 2^32.
    if (overflow)
        value = UINT_MAX;
    else
        value = negative ? static_cast<UINT>(0ULL - magnitude) : static_cast<UINT>(magnitude);
    return true;
}

