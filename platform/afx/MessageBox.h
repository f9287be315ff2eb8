#pragma once
// Modal message boxes titled with the application's name: with one "确定"
// button, or a question with two answers. An OK box without an icon of its
// own shows the exclamation icon.

#include "platform/afx/Wnd.h"

int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

// A question whose first answer is named for what it does: the text with the
// question icon, a button `lpszAction` (IDOK) and "取消" (IDCANCEL). 取消 is the
// default, so Enter and Escape both leave things as they are.
int AfxQuestionBox(LPCWSTR lpszText, LPCWSTR lpszAction);
