/*
 * Shows the program's message boxes and turns the button pressed into IDOK or IDCANCEL. Both text
 * forms hand over to the user-interface thread, so a worker may call them and waits until the box
 * closes. The form that takes a string ID looks the text up and passes it on. One helper runs the
 * boxes and looks after pointer and focus.
 */
#include "platform/afx/MessageBox.h"

#include "platform/afxcore/Resources.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/detail/UiThread.h"
#include "platform/afx/detail/KeptFocus.h"
#include "platform/afx/detail/ModalOwner.h"
#include "platform/afx/detail/QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

using namespace afx::detail;

namespace {

// Runs the box modally; the focus goes back where it was when it closes.
void RunBox(QMessageBox& box)
{
    // Taken before the box opens, because exec moves the focus into the box.
    KeptFocus focus;
    // A box over a busy window still shows the ordinary pointer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    focus.Restore();
}

}  // namespace

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT)
{
    return OnUiThread([&] {
        QMessageBox::Icon icon = QMessageBox::Warning;  // an OK box without its own icon
        // Just the icon bits of nType count here. The box has the single button OK, so the answer
        // is IDOK even when Escape closes it.
        switch (nType & MB_ICONMASK) {
        case MB_ICONSTOP: icon = QMessageBox::Critical; break;
        case MB_ICONQUESTION: icon = QMessageBox::Question; break;
        case MB_ICONWARNING: icon = QMessageBox::Warning; break;
        case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
        default: break;
        }
        QMessageBox box(icon, ToQString(AfxGetAppName()), ToQString(CString(lpszText)), QMessageBox::Ok, ModalOwner());
        RunBox(box);
        return IDOK;
    });
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    const WCHAR* text = AfxFindResourceString(nIDPrompt);
    return AfxMessageBox(text ? text : u"", nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}

int AfxQuestionBox(LPCWSTR lpszText, LPCWSTR lpszAction)
{
    return OnUiThread([&] {
        QMessageBox box(QMessageBox::Question, ToQString(AfxGetAppName()), ToQString(CString(lpszText)),
                        QMessageBox::NoButton, ModalOwner());
        QPushButton* action = box.addButton(ToQString(CString(lpszAction)), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        // Cancel is both the default and the escape button, so a stray Enter, Escape or closing
        // the box gives IDCANCEL.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        RunBox(box);
        return box.clickedButton() == action ? IDOK : IDCANCEL;
    });
}
