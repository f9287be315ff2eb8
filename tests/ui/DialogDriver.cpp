/*
 * Lets a test act on modal windows although the call that opens them blocks. The work is put on
 * Qt's event loop before the blocking call: RunModal queues its script once, while the other
 * helpers poll for a modal window as their trigger runs. Watchers can be nested, since each passes
 * over the kinds of window it does not handle. Results gather in locals of the blocked caller,
 * which stay alive until the trigger returns.
 */
#include "ui/DialogDriver.h"

#include "platform/afx/detail/WindowRecord.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace testsupport {

QWidget* DialogWidget(const CWnd& dialog)
{
    // Null while the dialog has no window, so widgets can be reached only while it is open.
    return dialog.m_hWnd ? dialog.m_hWnd->widget.data() : nullptr;
}

QWidget* ControlWidget(const CWnd& dialog, int id)
{
    HWND control = GetDlgItem(dialog.m_hWnd, id);
    return control ? control->widget.data() : nullptr;
}

INT_PTR RunModal(CDialog& dialog, const std::function<void()>& script)
{
    // The zero timer fires once an event loop runs, which is inside DoModal below. A failed ASSERT
    // in the script returns from the script only, so the dialog is still closed and the test does
    // not hang.
    QTimer::singleShot(0, [&] {
        script();
        if (QWidget* window = DialogWidget(dialog); window && window->isVisible())
            dialog.EndDialog(IDCANCEL);
    });
    return dialog.DoModal();
}

namespace {

// Polls the event loop for a modal window while `trigger` runs (it blocks in
// that window's own loop), and hands each new one to `onModal`.
void WatchModals(const std::function<bool(QWidget*)>& onModal, const std::function<void()>& trigger)
{
    QTimer poll;
    poll.setInterval(5);
    // The dialog under test is often modal itself. Without this it would be taken for a newly
    // opened window.
    QWidget* baseline = QApplication::activeModalWidget();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A window that stays open is handed over again at each tick, so callbacks that must act
        // once keep their own flag.
        if (modal && modal != baseline && modal->isVisible())
            onModal(modal);
    });
    poll.start();
    trigger();
    poll.stop();
}

}  // namespace

namespace {

// Records the box and closes it with the button labelled `answer`, or with
// its first button.
bool RecordAndClose(QWidget* modal, std::vector<MessageBoxSeen>& seen, const QString& answer = {})
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box)
        return false;
    MessageBoxSeen record{box->windowTitle(), box->text(), box->icon(), {},
                          box->defaultButton() ? box->defaultButton()->text() : QString()};
    // An empty or unmatched answer leaves the first button chosen, so a wrong label still closes
    // the box. Labels are compared whole, including any "&" for a shortcut.
    QAbstractButton* chosen = box->buttons().constFirst();
    for (QAbstractButton* button : box->buttons()) {
        record.buttons << button->text();
        if (button->text() == answer)
            chosen = button;
    }
    seen.push_back(record);
    chosen->click();
    return true;
}

}  // namespace

std::vector<MessageBoxSeen> CollectMessageBoxes(const std::function<void()>& trigger)
{
    std::vector<MessageBoxSeen> seen;
    WatchModals([&](QWidget* modal) { return RecordAndClose(modal, seen); }, trigger);
    return seen;
}

std::vector<MessageBoxSeen> AnswerMessageBoxes(const QString& answer, const std::function<void()>& trigger)
{
    std::vector<MessageBoxSeen> seen;
    WatchModals([&](QWidget* modal) { return RecordAndClose(modal, seen, answer); }, trigger);
    return seen;
}

std::vector<MessageBoxSeen> WaitForMessageBoxes(std::size_t count, int timeoutMs)
{
    std::vector<MessageBoxSeen> seen;
    WatchModals([&](QWidget* modal) { return RecordAndClose(modal, seen); },
                [&] {
                    QElapsedTimer clock;
                    clock.start();
                    // Returns as soon as enough boxes were seen, or with fewer when time runs out,
                    // so callers must check the size. Expecting no box costs the whole timeout.
                    while (seen.size() < count && clock.elapsed() < timeoutMs)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                });
    return seen;
}

bool AnswerFileDialog(const std::function<void(QFileDialog*)>& answer, const std::function<void()>& trigger)
{
    bool answered = false;
    WatchModals(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || answered)
                return false;
            answered = true;
            // The answer must close the dialog, or the trigger stays blocked in it.
            answer(dialog);
            return true;
        },
        trigger);
    return answered;
}

void EnterFileName(QFileDialog* dialog, const QString& path)
{
    dialog->selectFile(path);
    // This is the name of the field in Qt's own dialog. If no such field is found, selectFile
    // alone has to do.
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        field->setText(path);
}

std::function<void(QFileDialog*)> ChooseFile(const QString& path)
{
    return [path](QFileDialog* dialog) {
        EnterFileName(dialog, path);
        // QFileDialog makes accept protected, but QDialog has it public. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    };
}

bool WithNextDialog(const std::function<void(QWidget*)>& inside, const std::function<void()>& trigger)
{
    bool seen = false;
    WatchModals(
        [&](QWidget* modal) {
            if (seen || qobject_cast<QMessageBox*>(modal) || qobject_cast<QFileDialog*>(modal))
                return false;
            seen = true;
            inside(modal);
            // The trigger cannot return while this dialog is open, so it is rejected unless
            // `inside` has already closed it.
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
                dialog->reject();
            return true;
        },
        trigger);
    return seen;
}

}  // namespace testsupport
