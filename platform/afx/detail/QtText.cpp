/*
 * Reinterprets the UTF-16 units that both string types hold, without re-encoding, and passes the
 * length explicitly.
 */
#include "platform/afx/detail/QtText.h"

namespace afx::detail {

QString ToQString(const CString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.GetString()), text.GetLength());
}

CString FromQString(const QString& text)
{
    return CString(reinterpret_cast<const WCHAR*>(text.utf16()), static_cast<int>(text.size()));
}

}  // namespace afx::detail
