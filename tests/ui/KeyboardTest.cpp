// The main window from the keyboard: where the focus goes after dialogs and
// busy phases, what Escape and Enter do, and where file dialogs start.

#include "app/VelmoraDlg.h"
#include "support/Corpus.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <sys/stat.h>

using namespace testsupport;

namespace {

QString Q(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Presses a key where the user's key would go: on the focused control.
void PressKey(CWnd& dlg, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The window's own record of its focused child, which holds even when the window is not the
    // active one on the desktop. With no focused child the assertion leaves this helper and no key
    // is sent.
    QWidget* focused = DialogWidget(dlg)->focusWidget();
    ASSERT_NE(focused, nullptr) << "no control has the focus";
    QTest::keyClick(focused, key, modifiers);
}

}  // namespace

// Each row opens a new dialog, puts the focus on one button, presses Space on it and answers what
// opens. Afterwards the same button must have the focus and the main window must still be visible.
TEST(KeyboardTest, FocusComesBackAfterEveryDialogAndBusyPhase)
{
    TempDir dir;
    WriteBytes(dir / "book.txt", "你好");
    // A FIFO can be chosen like a file but is not a regular one, and a plain blocking open for
    // reading would wait for a writer that never comes. The row below expects it to be refused
    // with one message box.
    ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
    const struct Row {
        const char* what;
        int button;
        std::function<void(CVelmoraDlg&)> pressAndAnswer;
    } rows[] = {
        {"a text opened (file dialog, then a busy phase)", IDC_OPEN_TXT,
         [&](CVelmoraDlg& dlg) {
             // The key press returns only after the file dialog has closed, and the text must be
             // in the dialog's member by then.
             EXPECT_TRUE(AnswerFileDialog(ChooseFile(Q(dir / "book.txt")), [&] { PressKey(dlg, Qt::Key_Space); }));
             EXPECT_EQ(dlg.m_strText.Str(), u"你好");
         }},
        {"the open dialog cancelled", IDC_OPEN_TXT,
         [&](CVelmoraDlg& dlg) {
             EXPECT_TRUE(AnswerFileDialog([](QFileDialog* d) { d->reject(); }, [&] { PressKey(dlg, Qt::Key_Space); }));
         }},
        {"a file refused with a message box", IDC_OPEN_TXT,
         [&](CVelmoraDlg& dlg) {
             std::vector<MessageBoxSeen> boxes;
             // Two watchers run during the one key press. Each ignores the other's kind of window,
             // so the file dialog is answered by the outer one and the message box by the inner
             // one.
             EXPECT_TRUE(AnswerFileDialog(ChooseFile(Q(dir / "pipe.txt")), [&] {
                 boxes = CollectMessageBoxes([&] { PressKey(dlg, Qt::Key_Space); });
             }));
             EXPECT_EQ(boxes.size(), 1u);
         }},
        {"the About box", IDC_MORE,
         [&](CVelmoraDlg& dlg) { EXPECT_TRUE(WithNextDialog([](QWidget*) {}, [&] { PressKey(dlg, Qt::Key_Space); })); }},
        {"the save dialog", IDC_SAVE_WAV,
         [&](CVelmoraDlg& dlg) { EXPECT_TRUE(WithNextDialog([](QWidget*) {}, [&] { PressKey(dlg, Qt::Key_Space); })); }},
    };
    for (const Row& row : rows) {
        // A new dialog for each row, so that neither focus nor text carries over from the row
        // before.
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            QWidget* button = ControlWidget(dlg, row.button);
            button->setFocus();
            row.pressAndAnswer(dlg);
            EXPECT_EQ(DialogWidget(dlg)->focusWidget(), button) << row.what;
            EXPECT_TRUE(DialogWidget(dlg)->isVisible()) << row.what;
        });
    }

    // With the focus back, Space opens the file dialog again.
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        ControlWidget(dlg, IDC_OPEN_TXT)->setFocus();
        // PressKey sends Space to whatever has the focus, not to a named button, so the second
        // round works only if the first gave the focus back.
        for (int time = 0; time < 2; ++time)
            EXPECT_TRUE(AnswerFileDialog(ChooseFile(Q(dir / "book.txt")), [&] { PressKey(dlg, Qt::Key_Space); }))
                << "time " << time;
    });
}

// Each row changes the text, moves the focus, then presses a key or closes the window. The
// question is expected only for Escape or Enter after typing or pasting; opening a file or
// clearing the editor ends the changed state. For example, typed text, Escape on the slider and 取消
// must give one box, an open window and the same text.
TEST(KeyboardTest, EscapeAndEnterAskBeforeChangedTextIsLost)
{
    TempDir dir;
    WriteBytes(dir / "book.txt", "书的文字");
    const QString question = "编辑框中的文字还没有保存，确定要退出吗？";
    enum class Change { None, Typed, Pasted, TypedThenOpened, TypedThenCleared };
    const struct Row {
        const char* what;
        Change change;
        int focus;          // the control that has the focus when the key is pressed
        Qt::Key key;        // 0: the close box
        // The button to press in the question. Rows that expect no box leave it empty; should a
        // box open anyway, its first button is pressed and the count of boxes fails the row.
        const char* answer;
        bool asks;
        INT_PTR closedWith; // 0: stays open
    } rows[] = {
        {"unchanged text: Escape closes at once", Change::None, IDC_RATE, Qt::Key_Escape, "", false, IDCANCEL},
        {"unchanged text: Enter closes at once", Change::None, IDC_PREVIEW_COUNT, Qt::Key_Return, "", false, IDOK},
        {"typed text, Escape on a slider, 取消 keeps it", Change::Typed, IDC_RATE, Qt::Key_Escape, "取消", true, 0},
        {"typed text, Enter in the count, 取消 keeps it", Change::Typed, IDC_PREVIEW_COUNT, Qt::Key_Return, "取消", true, 0},
        {"typed text, Escape, 退出 closes", Change::Typed, IDC_TEXT, Qt::Key_Escape, "退出", true, IDCANCEL},
        {"pasted text, Enter, 退出 closes", Change::Pasted, IDC_VOLUME, Qt::Key_Enter, "退出", true, IDOK},
        {"a file opened over typed text", Change::TypedThenOpened, IDC_RATE, Qt::Key_Escape, "", false, IDCANCEL},
        {"typed text cleared", Change::TypedThenCleared, IDC_RATE, Qt::Key_Escape, "", false, IDCANCEL},
        {"typed text: the close box closes at once", Change::Typed, IDC_RATE, Qt::Key(0), "", false, IDCANCEL},
    };
    for (const Row& row : rows) {
        CVelmoraDlg dlg;
        // Noted inside the script, because RunModal cancels a dialog that is still open afterwards
        // and its result would then look like a normal Escape.
        bool openAfter = false;
        std::vector<MessageBoxSeen> boxes;
        const INT_PTR result = RunModal(dlg, [&] {
            auto* editor = Control<QPlainTextEdit>(dlg, IDC_TEXT);
            if (row.change == Change::Pasted) {
                QApplication::clipboard()->setText("粘贴的文字");
                editor->setFocus();
                // Pasted with real keys, so that the change reaches the editor as a user's would.
                // setPlainText would also reset the document's modified flag.
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            } else if (row.change != Change::None) {
                editor->setFocus();
                QTest::keyClicks(editor, "abc");
            }
            if (row.change == Change::TypedThenOpened) {
                EXPECT_TRUE(AnswerFileDialog(ChooseFile(Q(dir / "book.txt")),
                                             [&] { Control<QPushButton>(dlg, IDC_OPEN_TXT)->click(); }));
            }
            if (row.change == Change::TypedThenCleared)
                Control<QPushButton>(dlg, IDC_CLEAR)->click();
            // Read after the row's changes and before the key, so the later comparison shows
            // whether the key or the cancelled question altered the text.
            const QString before = editor->toPlainText();

            QWidget* focused = ControlWidget(dlg, row.focus);
            focused->setFocus();
            boxes = AnswerMessageBoxes(row.answer, [&] {
                // Zero is no real key; such a row closes the window itself, which is expected to
                // ask nothing even with typed text.
                if (row.key == Qt::Key(0))
                    DialogWidget(dlg)->close();
                else
                    PressKey(dlg, row.key);
            });
            openAfter = DialogWidget(dlg)->isVisible();
            if (openAfter) {
                EXPECT_EQ(editor->toPlainText(), before) << row.what;
                EXPECT_EQ(DialogWidget(dlg)->focusWidget(), focused) << row.what;
            }
        });
        // An assertion rather than an expectation, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), row.asks ? 1u : 0u) << row.what;
        if (row.asks) {
            EXPECT_EQ(boxes[0].text, question);
            EXPECT_EQ(boxes[0].title, "Tembrix");
            EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
            EXPECT_EQ(boxes[0].buttons, (QStringList{"退出", "取消"}));
            // The default button keeps the window open, so pressing Enter again at the question
            // does not drop the text.
            EXPECT_EQ(boxes[0].defaultButton, "取消");
        }
        EXPECT_EQ(openAfter, row.closedWith == 0) << row.what;
        // A row that stays open has no result of its own to compare: the IDCANCEL it returns comes
        // from RunModal.
        if (row.closedWith != 0) {
            EXPECT_EQ(result, row.closedWith) << row.what;
        }
    }
}

// The steps share one dialog and build on each other, so their order matters. The start folders
// run: home, audio after notes.txt was chosen there, audio again while book.txt is being picked,
// then books for both opening and saving.
TEST(KeyboardTest, FileDialogsStartInTheTextsFolderOrTheLastOneChosen)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "books");
    std::filesystem::create_directories(dir / "audio");
    WriteBytes(dir / "books" / "book.txt", "你好");
    WriteBytes(dir / "audio" / "notes.txt", "笔记");
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        // Presses the button, notes the folder the file dialog starts in and lets `answer` close
        // it. If no file dialog opens the result is empty and matches none of the expected
        // folders.
        auto startsIn = [&](int button, const std::function<void(QFileDialog*)>& answer) {
            QString folder;
            const auto press = [&] { Control<QPushButton>(dlg, button)->click(); };
            const auto inFileDialog = [&](QFileDialog* d) {
                // Read before the answer runs, since selecting a file by its full path can move
                // the dialog to that file's folder.
                folder = d->directory().absolutePath();
                answer(d);
            };
            // Saving passes through two windows: the program's save dialog, handled by
            // WithNextDialog, and the file dialog that its button leads to.
            if (button == IDC_SAVE_WAV)  // the save dialog's "保存" asks for the name
                WithNextDialog(
                    [&](QWidget* save) {
                        // Relies on the save button being the first push button created in the
                        // dialog; the check of its label guards that.
                        auto* saveButton = save->findChildren<QPushButton*>().constFirst();
                        ASSERT_EQ(saveButton->text(), "保存");
                        AnswerFileDialog(inFileDialog, [&] {
                            saveButton->click();
                            // The worker asks, then relabels the button when it has ended.
                            QElapsedTimer clock;
                            clock.start();
                            // The click returns before the worker asks for a name, so events are
                            // served here, inside the trigger, while the watcher for the file
                            // dialog is still active. The limit of 20 seconds ends the wait if the
                            // label never changes.
                            while (saveButton->text() != "重新保存" && clock.elapsed() < 20000)
                                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                        });
                    },
                    press);
            else
                AnswerFileDialog(inFileDialog, press);
            return folder;
        };
        const auto cancel = [](QFileDialog* d) { d->reject(); };

        // Nothing opened yet: the home folder, then the last folder chosen.
        EXPECT_EQ(startsIn(IDC_OPEN_TXT, [&](QFileDialog* d) {
                      ChooseFile(Q(dir / "audio" / "notes.txt"))(d);
                  }),
                  QDir::homePath());
        EXPECT_EQ(startsIn(IDC_OPEN_TXT, cancel), Q(dir / "audio"));
        // Once a text is opened: its folder, for opening and for saving.
        EXPECT_EQ(startsIn(IDC_OPEN_TXT, ChooseFile(Q(dir / "books" / "book.txt"))), Q(dir / "audio"));
        // Cancelling must leave the remembered folder alone, so this and the next step both start
        // in books.
        EXPECT_EQ(startsIn(IDC_OPEN_TXT, cancel), Q(dir / "books"));
        EXPECT_EQ(startsIn(IDC_SAVE_WAV, cancel), Q(dir / "books"));
    });
}
