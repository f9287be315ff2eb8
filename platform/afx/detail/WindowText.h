#pragma once
// The text of a window, whatever its kind; multi-line edits use CR LF line breaks.

#include "platform/afxcore/CString.h"
#include "platform/afx/detail/WindowRecord.h"

namespace afx::detail {

CString GetText(HWND hWnd);
void SetText(HWND hWnd, const CString& text);

}  // namespace afx::detail
