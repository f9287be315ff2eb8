#pragma once
// The record behind a window handle: the widget that shows it, what kind of
// window it is, and, for a dialog, its controls and system menu.

#include "platform/afx/Dialog.h"
#include "platform/afx/Resources.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

enum class WindowKind { Dialog, PushButton, CheckBox, GroupBox, LineEdit, TextEdit, ComboBox, Trackbar, StaticText, StaticIcon };

struct HWND__ {
    WindowKind kind = WindowKind::Dialog;
    int id = 0;
    DWORD style = 0;
    QPointer<QWidget> widget;
    HWND dialog = nullptr;               // for a control: the dialog it belongs to
    CWnd* wnd = nullptr;                 // the object attached to the window
    std::unique_ptr<CWnd> ownedWnd;      // for a control: the object made for it

    // Dialogs only.
    std::vector<std::unique_ptr<HWND__>> controls;
    std::unique_ptr<CMenu> systemMenu;
    std::map<UINT_PTR, QTimer*> timers;  // owned by the widget
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    int defaultId = IDOK;

    // Messages sent to a control.
    LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam);
};

struct HICON__ {
    QIcon icon;
};

namespace afx::detail {

// Delivers a message to a window's object, reporting a platform exception
// that leaves the handler as Windows does. Runs on the user-interface thread.
LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Windows that exist now; a posted message finds its window here or is dropped.
void RegisterWindow(HWND hWnd);
void UnregisterWindow(HWND hWnd);
bool IsLiveWindow(HWND hWnd);

// value * numerator / denominator, rounded to the nearest, as dialog units are converted.
int MulDiv(int value, int numerator, int denominator);

// Creates the widgets of a control from its template.
std::unique_ptr<HWND__> CreateControl(const DialogControlTemplate& control, HWND dialog, QWidget* parent,
                                      const QFont& font, int baseUnitX, int baseUnitY);

// Window text of any kind of window; multi-line edits use CR LF line breaks.
CString GetText(HWND hWnd);
void SetText(HWND hWnd, const CString& text);

QString ToQString(const CString& text);
CString FromQString(const QString& text);

// The widget that owns new modal windows: the active modal window, else the
// main window.
QWidget* ModalOwner();

}  // namespace afx::detail
