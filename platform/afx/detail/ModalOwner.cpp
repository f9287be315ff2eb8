/*
 * Picks the parent for a new modal window, so that boxes stack on one already open; null without a
 * main window.
 */
#include "platform/afx/detail/ModalOwner.h"

#include "platform/afx/WinApp.h"
#include "platform/afx/detail/WindowRecord.h"

#include <QApplication>

namespace afx::detail {

QWidget* ModalOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        return main->m_hWnd->widget;
    return nullptr;
}

}  // namespace afx::detail
