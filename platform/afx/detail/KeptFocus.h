#pragma once
// The keyboard focus given back where it was. Windows' dialog manager does
// this when a modal dialog, a message box or a file dialog closes and its
// owner becomes active again; Qt leaves it to the window system, which on
// some desktops (and on the offscreen platform) leaves no control focused.
// Without a focused control, Space presses nothing and Enter closes the
// main window.

#include <QPointer>
#include <QWidget>

namespace afx::detail {

class KeptFocus {
public:
    // Remembers the control that has the focus now, if any: in the active
    // window, or else in the window a modal dialog opened now would belong to.
    KeptFocus();
    KeptFocus(const KeptFocus&) = delete;
    KeptFocus& operator=(const KeptFocus&) = delete;

    // Activates its window and gives it the focus back, if it is still there
    // and can take it. What took the focus meanwhile on purpose (a field a
    // failed exchange points to) does so after this has run.
    void Restore();

private:
    QPointer<QWidget> m_widget;
};

}  // namespace afx::detail
