#pragma once
// The faces the program's text is drawn with: a Chinese sans-serif face, which
// is what the dialog font "MS Shell Dlg" stands for with a Chinese interface.

#include <QStringList>

namespace afx::detail {

// In order of preference; fonts-noto-cjk provides the first.
QStringList ChineseFontFamilies();

}  // namespace afx::detail
