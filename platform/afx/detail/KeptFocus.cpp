#include "platform/afx/detail/KeptFocus.h"

#include "platform/afx/detail/ModalOwner.h"

#include <QApplication>

namespace afx::detail {

KeptFocus::KeptFocus() : m_widget(QApplication::focusWidget())
{
    // A window the window system has not made active still knows which of
    // its controls is to have the focus.
    if (!m_widget)
        if (QWidget* window = ModalOwner())
            m_widget = window->focusWidget();
}

void KeptFocus::Restore()
{
    QWidget* widget = m_widget;
    if (!widget || !widget->isVisible() || !widget->isEnabled() || !widget->window()->isEnabled())
        return;
    // A modal window that is still open keeps the focus.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != widget->window() &&
                                                            !modal->isAncestorOf(widget))
        return;
    widget->window()->activateWindow();
    widget->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace afx::detail
