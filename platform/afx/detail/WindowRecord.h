#pragma once
// The record behind a window handle: the widget that shows it, what kind of
// window it is, and, for a dialog, its controls and system menu.

#include "platform/afx/Dialog.h"

#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

enum class WindowKind { Dialog, PushButton, CheckBox, GroupBox, LineEdit, TextEdit, ComboBox, Trackbar, StaticText, StaticIcon };

// What a control does with the messages sent to it, as a window class's
// procedure does on Windows.
using ControlProcedure = LRESULT (*)(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

struct HWND__ {
    WindowKind kind = WindowKind::Dialog;
    int id = 0;
    DWORD style = 0;
    QPointer<QWidget> widget;
    HWND dialog = nullptr;               // for a control: the dialog it belongs to
    CWnd* wnd = nullptr;                 // the object attached to the window
    std::unique_ptr<CWnd> ownedWnd;      // for a control: the object made for it
    ControlProcedure controlProc = nullptr;  // for a control

    // Dialogs only.
    std::vector<std::unique_ptr<HWND__>> controls;
    std::unique_ptr<CMenu> systemMenu;
    std::map<UINT_PTR, QTimer*> timers;  // owned by the widget
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    int defaultId = IDOK;
};

struct HICON__ {
    QIcon icon;
};
