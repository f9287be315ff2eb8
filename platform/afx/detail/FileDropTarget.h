#pragma once
// Making a dialog and its controls take dropped files for the dialog.

#include "platform/afx/Wnd.h"

namespace afx::detail {

void AcceptFileDrops(HWND window, bool accept);

}  // namespace afx::detail
