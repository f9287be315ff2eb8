#pragma once
// Modal message boxes with one "确定" button, titled with the application's
// name. A box without an icon of its own shows the exclamation icon.

#include "platform/afx/Wnd.h"

int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
