/*
 * Checks the main window through its real widgets: its state on opening, Tab order, the preview
 * count, clearing, the About box, the keys that close it, and minimising. No dialog is shared
 * between tests; each is run by RunModal, and the checks that need live widgets sit in its script.
 * Values travel between widgets and members through UpdateData, so a test reads whichever side it
 * is about. RunModal cancels a dialog the script leaves open, so whether it stayed open has to be
 * noted inside the script.
 */
#include "app/VelmoraDlg.h"
#include "platform/afx/detail/WindowRecord.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace testsupport;

namespace {

// The label of a button or the content of an editor. Combo boxes and sliders fall through to an
// empty string, which is what their rows in the table below expect.
QString TextOf(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    return {};
}

}  // namespace

TEST(MainDialogTest, OpensWithItsControlsTextsAndFocus)
{
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        QWidget* window = DialogWidget(dlg);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Tembrix");

        const struct {
            int id;
            const char* type;
            const char* text;
        } controls[] = {
            {IDC_PREVIEW, "QPushButton", "试听"},          {IDC_SAVE_WAV, "QPushButton", "保存wav文件"},
            {IDC_OPEN_TXT, "QPushButton", "打开txt文件"},  {IDC_RATE, "QSlider", ""},
            {IDC_VOICE, "QComboBox", ""},                  {IDC_FORMAT, "QComboBox", ""},
            {IDC_VOLUME, "QSlider", ""},                   {IDC_PREVIEW_COUNT, "QLineEdit", "20"},
            {IDC_CLEAR, "QPushButton", "清空编辑框"},      {IDC_TEXT, "QPlainTextEdit", ""},
            {IDC_MORE, "QPushButton", "了解更多"},
        };
        for (const auto& control : controls) {
            QWidget* w = ControlWidget(dlg, control.id);
            ASSERT_NE(w, nullptr) << control.id;
            // className() names the exact class, so a subclass with its own Q_OBJECT macro would
            // not match.
            EXPECT_STREQ(w->metaObject()->className(), control.type) << control.id;
            EXPECT_EQ(TextOf(w), QString::fromUtf8(control.text)) << control.id;
            EXPECT_TRUE(w->isEnabled()) << control.id;
            // Nothing sticks out of the dialog.
            EXPECT_TRUE(window->rect().contains(w->geometry())) << control.id;
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                // QDialog presses its default button on Enter. Here Enter in the count edit must
                // close the dialog with IDOK instead, as a later test checks.
                EXPECT_FALSE(button->isDefault()) << control.id;
                // The label fits inside the button.
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width()) << control.id;
            }
        }

        QStringList frames;
        for (auto* box : window->findChildren<QGroupBox*>())
            frames << box->title();
        // Both lists are sorted, so the order in which the frames were created does not matter.
        // The empty title stands for the one frame without a caption.
        frames.sort();
        QStringList expectedFrames{"", "应用选项", "试听字数", "语速调节", "语音选择", "输出格式", "音量调节"};
        expectedFrames.sort();
        EXPECT_EQ(frames, expectedFrames);

        EXPECT_EQ(window->focusWidget(), ControlWidget(dlg, IDC_PREVIEW));
    });
}

TEST(MainDialogTest, TabFollowsTheTemplateOrder)
{
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        // Starts and ends with the same button, so the 11 Tab presses over 12 entries also check
        // the wrap from the last control to the first.
        const int order[] = {IDC_PREVIEW, IDC_SAVE_WAV, IDC_OPEN_TXT, IDC_RATE,  IDC_VOICE,  IDC_FORMAT,
                             IDC_VOLUME,  IDC_PREVIEW_COUNT, IDC_CLEAR, IDC_TEXT, IDC_MORE, IDC_PREVIEW};
        QWidget* window = DialogWidget(dlg);
        for (size_t i = 1; i < std::size(order); ++i) {
            // The tenth press goes to the text editor, so Tab must leave the editor and not type a
            // tab character.
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            QWidget* focused = window->focusWidget();
            // An editable combo box keeps the focus in its line edit.
            while (focused && focused->parentWidget() != window)
                focused = focused->parentWidget();
            EXPECT_EQ(focused, ControlWidget(dlg, order[i])) << "after control " << order[i - 1];
        }
    });
}

// The count is read from the start of the entry: leading space and a sign are accepted and what
// follows the digits is ignored, so "15abc" gives 15 and " -5" gives -5. A number too large
// becomes 2147483647. An entry without a leading number is refused and leaves the member at 20.
TEST(MainDialogTest, CountEntriesAreReadAsIntegers)
{
    const struct Row {
        const char* typed;
        bool accepted;
        int stored;
    } rows[] = {
        {"15abc", true, 15}, {"abc", false, 0}, {"", false, 0}, {" -5", true, -5}, {"0", true, 0},
        {"99999999999", true, 2147483647},
    };
    for (const Row& row : rows) {
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            Control<QPlainTextEdit>(dlg, IDC_TEXT)->setPlainText("文本");
            auto* count = Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT);
            count->setText(QString::fromUtf8(row.typed));
            // Moved away from the count, so that finding the focus there after a refusal proves
            // that UpdateData put it there.
            ControlWidget(dlg, IDC_PREVIEW)->setFocus();

            BOOL result = TRUE;
            // A refused count opens a message box that blocks UpdateData, so the call has to run
            // under a watcher that closes the box.
            const auto boxes = CollectMessageBoxes([&] { result = dlg.UpdateData(TRUE); });

            EXPECT_EQ(dlg.m_strText.Str(), u"文本") << row.typed;  // exchanged before the count
            if (row.accepted) {
                EXPECT_TRUE(result) << row.typed;
                EXPECT_TRUE(boxes.empty()) << row.typed;
                EXPECT_EQ(dlg.m_nPreviewCount, row.stored) << row.typed;
            } else {
                EXPECT_FALSE(result) << row.typed;
                ASSERT_EQ(boxes.size(), 1u) << row.typed;
                EXPECT_EQ(boxes[0].text, "请输入一个整数。");
                EXPECT_EQ(boxes[0].title, "Tembrix");
                EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
                EXPECT_EQ(boxes[0].buttons, QStringList{"确定"});
                EXPECT_EQ(dlg.m_nPreviewCount, 20) << row.typed;
                EXPECT_EQ(DialogWidget(dlg)->focusWidget(), count) << row.typed;
                // The whole entry must be selected, ready to be typed over. For the empty entry
                // both sides are empty.
                EXPECT_EQ(count->selectedText(), count->text()) << row.typed;
            }
        });
    }
}

TEST(MainDialogTest, ClearEmptiesTheEditorAndKeepsTheFileTitle)
{
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        Control<QPlainTextEdit>(dlg, IDC_TEXT)->setPlainText("第一回");
        // Moves the text into the member first, so that there is something in both places for the
        // button to empty.
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        dlg.m_strFileTitle = u"sanguo";
        Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT)->setText("35");  // typed, not yet taken over

        Control<QPushButton>(dlg, IDC_CLEAR)->click();

        EXPECT_TRUE(dlg.m_strText.IsEmpty());
        EXPECT_TRUE(Control<QPlainTextEdit>(dlg, IDC_TEXT)->toPlainText().isEmpty());
        // The typed 35 is replaced by the member's 20: clearing writes the members to the controls
        // without taking over what was typed.
        EXPECT_EQ(Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT)->text(), "20");
        EXPECT_EQ(dlg.m_strFileTitle.Str(), u"sanguo");
    });
}

namespace {

// Shared by the ways of opening the box. It only looks, so the caller must close the box or leave
// that to WithNextDialog.
void ExpectAboutBox(QWidget* about)
{
    EXPECT_EQ(about->windowTitle(), "关于Tembrix");
    QStringList labels;
    for (auto* label : about->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Tembrix   v1.0.0.0")) << labels.join('|').toStdString();
    bool hasIcon = false;
    // One label with a pixmap is enough; which one it is does not matter.
    for (auto* label : about->findChildren<QLabel*>())
        hasIcon = hasIcon || !label->pixmap().isNull();
    EXPECT_TRUE(hasIcon);
    auto buttons = about->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "确定");
}

}  // namespace

// Opens the box three ways: from the button, from the context menu, and with a system command. The
// low four bits of a system command do not count, so 0x001F is taken as 0x0010. The text set first
// is compared at the end, to show that none of this disturbs the main dialog.
TEST(MainDialogTest, AboutBoxOpensFromTheButtonAndTheSystemMenu)
{
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        Control<QPlainTextEdit>(dlg, IDC_TEXT)->setPlainText("保留的文字");

        // From the button; its OK button closes it.
        EXPECT_TRUE(WithNextDialog(
            [](QWidget* about) {
                ExpectAboutBox(about);
                about->findChildren<QPushButton*>().constFirst()->click();
                // Checked inside the callback, because WithNextDialog would reject a box still
                // open and hide that the button had not closed it.
                EXPECT_FALSE(about->isVisible());
            },
            [&] { Control<QPushButton>(dlg, IDC_MORE)->click(); }));

        // The system menu ends with a separator and the About item.
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        const auto& items = menu->Items();
        // The next lines index the last two items, so a shorter menu has to stop the script here.
        ASSERT_GE(items.size(), 2u);
        EXPECT_TRUE(items[items.size() - 2].flags & MF_SEPARATOR);
        EXPECT_EQ(items.back().text.Str(), u"关于 Tembrix(&A)...");
        EXPECT_EQ(items.back().id, IDM_ABOUTBOX);

        // Right-clicking the dialog shows the system menu; choosing the item
        // opens the About box, and Escape closes it.
        bool menuShown = false;
        // A menu is a popup, not a modal window, so the WithNextDialog watcher does not see it.
        // The timer is started beforehand and fires in the menu's own loop.
        QTimer::singleShot(50, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            menuShown = true;
            QStringList texts;
            for (QAction* action : popup->actions())
                texts << (action->isSeparator() ? "-" : action->text());
            EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{"-", "关于 Tembrix(&A)..."}));
            EXPECT_TRUE(texts.contains("最小化(&N)"));
            EXPECT_TRUE(texts.contains("关闭(&C)\tAlt+F4"));
            // Return triggers the active action, so the last item, About, is made active first.
            popup->setActiveAction(popup->actions().constLast());
            QTest::keyClick(popup, Qt::Key_Return);
        });
        EXPECT_TRUE(WithNextDialog(
            [](QWidget* about) {
                ExpectAboutBox(about);
                QTest::keyClick(about, Qt::Key_Escape);
                EXPECT_FALSE(about->isVisible());
            },
            [&] {
                QWidget* window = DialogWidget(dlg);
                // Sent directly rather than posted, so that it is handled before the trigger
                // returns and the watcher stops.
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(window, &event);
            }));
        // The assertion in the timer callback only leaves that callback, so the flag confirms that
        // the menu was reached.
        EXPECT_TRUE(menuShown);

        // Every command 0x0010 to 0x001F is the About command.
        EXPECT_TRUE(WithNextDialog([](QWidget* about) { ExpectAboutBox(about); },
                                   [&] { dlg.SendMessage(WM_SYSCOMMAND, 0x001F, 0); }));

        EXPECT_EQ(Control<QPlainTextEdit>(dlg, IDC_TEXT)->toPlainText(), "保留的文字");
        EXPECT_TRUE(DialogWidget(dlg)->isVisible());
    });
}

// Each block uses a new dialog and tells the ways of closing apart by RunModal's result: IDOK for
// Enter, IDCANCEL for Escape and the close box. The two blocks in which the dialog must survive
// Enter record that in `stillOpen`.
TEST(MainDialogTest, EnterAndEscapeCloseAsTheDialogKeysDo)
{
    {
        // Enter in the count edit stores the values and closes.
        CVelmoraDlg dlg;
        const INT_PTR result = RunModal(dlg, [&] {
            auto* count = Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT);
            count->setText("33");
            count->setFocus();
            QTest::keyClick(count, Qt::Key_Return);
        });
        EXPECT_EQ(result, IDOK);
        // The dialog object outlives its window, so the stored 33 can be read after the run.
        EXPECT_EQ(dlg.m_nPreviewCount, 33);
    }
    {
        // Enter with a count that is not a number shows the message and stays open.
        CVelmoraDlg dlg;
        bool stillOpen = false;
        const INT_PTR result = RunModal(dlg, [&] {
            auto* count = Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT);
            count->setText("abc");
            count->setFocus();
            const auto boxes = CollectMessageBoxes([&] { QTest::keyClick(count, Qt::Key_Return); });
            EXPECT_EQ(boxes.size(), 1u);
            stillOpen = DialogWidget(dlg) && DialogWidget(dlg)->isVisible();
        });
        EXPECT_TRUE(stillOpen);
        // This IDCANCEL comes from RunModal ending the dialog that was left open, not from the
        // Enter key; `stillOpen` is what shows the refusal.
        EXPECT_EQ(result, IDCANCEL);
    }
    {
        // Enter in the text editor is a line break; Enter on a focused button presses it.
        CVelmoraDlg dlg;
        bool stillOpen = false;
        RunModal(dlg, [&] {
            auto* editor = Control<QPlainTextEdit>(dlg, IDC_TEXT);
            editor->setFocus();
            QTest::keyClicks(editor, "ab");
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, "cd");
            ASSERT_TRUE(dlg.UpdateData(TRUE));
            // The editor holds a single line break, which UpdateData hands back as CR LF.
            EXPECT_EQ(dlg.m_strText.Str(), u"ab\r\ncd");

            auto* clear = Control<QPushButton>(dlg, IDC_CLEAR);
            clear->setFocus();
            // The emptied editor shows that Enter pressed the focused button, and the window must
            // stay open.
            QTest::keyClick(clear, Qt::Key_Return);
            EXPECT_TRUE(editor->toPlainText().isEmpty());
            stillOpen = DialogWidget(dlg)->isVisible();
        });
        EXPECT_TRUE(stillOpen);
    }
    {
        CVelmoraDlg dlg;
        const INT_PTR result =
            RunModal(dlg, [&] { QTest::keyClick(Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT), Qt::Key_Escape); });
        EXPECT_EQ(result, IDCANCEL);
    }
    {
        // The close box.
        CVelmoraDlg dlg;
        const INT_PTR result = RunModal(dlg, [&] { DialogWidget(dlg)->close(); });
        EXPECT_EQ(result, IDCANCEL);
    }
}

TEST(MainDialogTest, MinimizedTheWindowShowsTheProgramsIcon)
{
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        QWidget* window = DialogWidget(dlg);
        dlg.ShowWindow(SW_MINIMIZE);
        EXPECT_TRUE(dlg.IsIconic());
        // A minimised window is drawn by the desktop, from the window's icon:
        // the program's, big and small.
        ASSERT_NE(dlg.GetIcon(TRUE), nullptr);
        // Big and small are expected to be the same handle, so one comparison with the window's
        // icon covers both.
        EXPECT_EQ(dlg.GetIcon(TRUE), dlg.GetIcon(FALSE));
        EXPECT_FALSE(window->windowIcon().isNull());
        // Copies of a QIcon share their cache key, so equal keys mean that the window carries this
        // very icon and not merely some icon.
        EXPECT_EQ(window->windowIcon().cacheKey(), dlg.GetIcon(TRUE)->icon.cacheKey());
        dlg.ShowWindow(SW_RESTORE);
        EXPECT_FALSE(dlg.IsIconic());
    });
}
