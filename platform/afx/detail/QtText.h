#pragma once
// The program's UTF-16 strings as Qt's, and back.

#include "platform/afxcore/CString.h"

#include <QString>

namespace afx::detail {

QString ToQString(const CString& text);
CString FromQString(const QString& text);

}  // namespace afx::detail
