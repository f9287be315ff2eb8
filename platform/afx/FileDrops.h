#pragma once
// Files dropped on a window, as Windows hands them over: a window that
// accepts them (CWnd::DragAcceptFiles) is sent WM_DROPFILES with an HDROP,
// from which DragQueryFile reads the paths; DragFinish frees it. Text dragged
// from another program is not a file drop: the control it lands on takes it.

#include "platform/afxcore/WinUser.h"

struct HDROP__;
using HDROP = HDROP__*;

inline constexpr UINT WM_DROPFILES = 0x0233;

// With iFile 0xFFFFFFFF: the number of files. Otherwise copies the path of
// file iFile (cut to cch - 1 units) and returns its length without the
// terminating NUL; with no buffer, just the length.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
void DragFinish(HDROP hDrop);
