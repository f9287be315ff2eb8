#pragma once
// Driving dialogs from a test: running one modally with a script, reaching its
// widgets, and answering the message boxes and file dialogs it opens.

#include "platform/afx/Afx.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QFileDialog;

namespace testsupport {

QWidget* DialogWidget(const CWnd& dialog);
QWidget* ControlWidget(const CWnd& dialog, int id);
template <class T>
T* Control(const CWnd& dialog, int id)
{
    return qobject_cast<T*>(ControlWidget(dialog, id));
}

// Runs the dialog modally; `script` runs once its message loop is going. If the
// script leaves the dialog open, it is cancelled. Returns DoModal's result.
INT_PTR RunModal(CDialog& dialog, const std::function<void()>& script);

// What a message box showed.
struct MessageBoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;
    QString defaultButton;
};

// Runs `trigger`; every message box that opens meanwhile is recorded and
// closed with its first button.
std::vector<MessageBoxSeen> CollectMessageBoxes(const std::function<void()>& trigger);

// Runs `trigger`; every message box that opens meanwhile is recorded and
// answered with the button labelled `answer`.
std::vector<MessageBoxSeen> AnswerMessageBoxes(const QString& answer, const std::function<void()>& trigger);

// Serves the event loop until `count` message boxes have opened (each is
// recorded and closed with its first button) or `timeoutMs` has passed.
std::vector<MessageBoxSeen> WaitForMessageBoxes(std::size_t count, int timeoutMs = 20000);

// Runs `trigger`; when a file dialog opens, `answer` deals with it (accept or
// reject). Returns whether a file dialog was seen.
bool AnswerFileDialog(const std::function<void(QFileDialog*)>& answer, const std::function<void()>& trigger);

// Puts `path` into the dialog's file name field, as a user types it there.
// QFileDialog::selectFile alone leaves that field as it is once it has the
// focus, which it may have by the time the dialog is first seen.
void EnterFileName(QFileDialog* dialog, const QString& path);

// A file dialog answer: choose `path` and accept.
std::function<void(QFileDialog*)> ChooseFile(const QString& path);

// Runs `trigger`; when another dialog of the program opens modally over the
// current one, `inside` runs with it and the dialog is then closed if still open.
bool WithNextDialog(const std::function<void(QWidget*)>& inside, const std::function<void()>& trigger);

}  // namespace testsupport
