#pragma once
// Messages to windows: delivered to a window's object through its message map,
// or to a control's procedure, on the user-interface thread; and the register
// of the windows that exist, where a posted message finds its window.

#include "platform/afx/detail/WindowRecord.h"

namespace afx::detail {

// Delivers a message, reporting a platform exception that leaves the handler
// as Windows does. Runs on the user-interface thread.
LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterWindow(HWND hWnd);
void UnregisterWindow(HWND hWnd);
bool IsLiveWindow(HWND hWnd);

}  // namespace afx::detail
