/*
 * Disables windows for the object's lifetime and re-enables only those it disabled itself, so
 * nested use is possible.
 */
#include "platform/afx/detail/BusyWindows.h"

#include <QApplication>

namespace afx::detail {

BusyWindows::BusyWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isEnabled()) {
            window->setEnabled(false);
            m_disabled.emplace_back(window);
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyWindows::~BusyWindows()
{
    QApplication::restoreOverrideCursor();
    for (const QPointer<QWidget>& window : m_disabled)
        if (window)
            window->setEnabled(true);
    // Comes last because a disabled window cannot take the focus.
    m_focus.Restore();
}

}  // namespace afx::detail
