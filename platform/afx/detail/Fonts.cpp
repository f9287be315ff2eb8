/*
 * Lists font families for Chinese text in order of preference, ending with the generic sans-serif.
 */
#include "platform/afx/detail/Fonts.h"

namespace afx::detail {

QStringList ChineseFontFamilies()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")};
}

}  // namespace afx::detail
