/*
 * Tests how files get into the editor, through the open button with its file dialog and through
 * drops. Each case runs a dialog under RunModal, opens something, and compares the message boxes,
 * the dialog's text and title, and what the editor shows. A file that opens shows no box, while a
 * refused one shows exactly one and leaves the earlier text in place. Apart from the corpus
 * novels, the files opened are made in a temporary folder.
 */
#include "app/VelmoraDlg.h"
#include "platform/base/Utf.h"
#include "support/Corpus.h"
#include "support/EpubBooks.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

std::string Repeat(const std::string& unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

QString Q(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Clicks "打开txt文件", answers the file dialog with `answer`, and returns the
// message boxes shown.
std::vector<MessageBoxSeen> OpenWith(CVelmoraDlg& dlg, const std::function<void(QFileDialog*)>& answer)
{
    std::vector<MessageBoxSeen> boxes;
    // Two watchers cover one click: the outer one answers the file dialog, the inner one closes
    // message boxes, and each ignores the other's windows. The tests look at the dialog straight
    // afterwards, so they rely on click() returning only when the opening is over.
    const bool asked = AnswerFileDialog(answer, [&] {
        boxes = CollectMessageBoxes([&] { Control<QPushButton>(dlg, IDC_OPEN_TXT)->click(); });
    });
    // ASSERT_TRUE cannot be used here, as it returns without a value and this function has one to
    // return.
    EXPECT_TRUE(asked);
    return boxes;
}

std::vector<MessageBoxSeen> Open(CVelmoraDlg& dlg, const std::filesystem::path& path)
{
    return OpenWith(dlg, ChooseFile(Q(path)));
}

}  // namespace

TEST(OpenTextFileTest, CorpusNovelsLoadWithEveryCharacterIntact)
{
    for (const char* name : {"sanguo-gbk.txt", "xiyouji-gb18030.txt"}) {
        const auto path = CorpusDir() / name;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "corpus not found at " << CorpusDir();
        // The expected text comes from a separate conversion, not from the dialog's own reading.
        // GB18030 extends GBK, so one encoding name serves both novels.
        const std::u16string expected = IconvToUtf16(path, "GB18030");
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            EXPECT_TRUE(Open(dlg, path).empty());
            EXPECT_TRUE(dlg.m_strText.Str() == expected) << name;
            // The editor shows the same text, its lines ending in CR LF.
            QString shown = Control<QPlainTextEdit>(dlg, IDC_TEXT)->toPlainText();
            // Both sizes count UTF-16 units, so a surrogate pair is two on either side. The texts
            // themselves are compared inside EXPECT_TRUE, which keeps a failure from printing a
            // whole novel.
            EXPECT_EQ(shown.size(), static_cast<qsizetype>(expected.size())) << name;
            EXPECT_TRUE(shown == QString::fromUtf16(expected.data(), static_cast<qsizetype>(expected.size()))) << name;
            EXPECT_EQ(dlg.m_strFileTitle.ToUtf8(), std::filesystem::path(name).stem().string());
        });
    }
}

TEST(OpenTextFileTest, FilesLoadWhateverTheirEncodingAndContent)
{
    TempDir dir;
    // GBK text whose 4096th byte is the first byte of a two-byte character.
    std::string straddling(4095, 'a');
    // These four bytes are 你好. The first, C4, ends the first 4096 bytes and E3 begins the next, so
    // decoding each block by itself would lose 你.
    straddling += "\xC4\xE3\xBA\xC3";
    // The two UTF-16 rows hold the same text in opposite byte orders: 你 is U+4F60, written 60 4F
    // after the mark FF FE and 4F 60 after FE FF. The last row shows that only the final extension
    // is cut from the title.
    const struct Row {
        const char* file;
        std::string bytes;
        std::u16string text;
        const char16_t* title;
    } rows[] = {
        {"utf8.txt", "你好，世界", u"你好，世界", u"utf8"},
        {"utf8bom.txt", "\xEF\xBB\xBF你好", u"你好", u"utf8bom"},
        {"le.txt", std::string("\xFF\xFE\x60\x4F\x7D\x59", 6), u"你好", u"le"},
        {"be.txt", std::string("\xFE\xFF\x4F\x60\x59\x7D", 6), u"你好", u"be"},
        {"straddle.txt", straddling, std::u16string(4095, u'a') + u"你好", u"straddle"},
        {"exact4096.txt", std::string(4096, 'b'), std::u16string(4096, u'b'), u"exact4096"},
        // A stray NUL in a text is left out; the text opens.
        {"nul.txt", Repeat("\xC4\xE3", 100) + std::string("\0", 1) + "\xBA\xC3", std::u16string(100, u'你') + u"好",
         u"nul"},
        {"notes.2024.txt", "x", u"x", u"notes.2024"},
    };
    for (const Row& row : rows) {
        WriteBytes(dir / row.file, row.bytes);
        // A new dialog for each row, because several rows share the text 你好 and one left from the
        // row before would hide a failure.
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT)->setText("35");  // typed, not taken over
            EXPECT_TRUE(Open(dlg, dir / row.file).empty()) << row.file;
            EXPECT_TRUE(dlg.m_strText.Str() == row.text) << row.file;
            EXPECT_EQ(dlg.m_strFileTitle.Str(), std::u16string(row.title));
            // The field is back at 20: opening a file is expected to drop the typed 35, not to
            // keep it.
            EXPECT_EQ(Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT)->text(), "20") << row.file;
        });
    }
}

TEST(OpenTextFileTest, EmptyFileEmptiesTheEditorAndCancelChangesNothing)
{
    TempDir dir;
    WriteBytes(dir / "empty.txt", "");
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        auto* editor = Control<QPlainTextEdit>(dlg, IDC_TEXT);
        editor->setPlainText("旧文字");
        // Copies the editor's text into m_strText, so both hold the old text before anything is
        // opened. Otherwise the checks after the cancel would have nothing to find.
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        dlg.m_strFileTitle = u"old";

        // The cancel comes first because it needs the old text and title, which the empty file
        // then replaces.
        EXPECT_TRUE(OpenWith(dlg, [](QFileDialog* d) { d->reject(); }).empty());
        EXPECT_EQ(dlg.m_strText.Str(), u"旧文字");
        EXPECT_EQ(dlg.m_strFileTitle.Str(), u"old");
        EXPECT_EQ(editor->toPlainText(), "旧文字");

        // An empty file is a successful opening: no box appears, and the title changes although
        // there is no text.
        EXPECT_TRUE(Open(dlg, dir / "empty.txt").empty());
        EXPECT_TRUE(dlg.m_strText.IsEmpty());
        EXPECT_TRUE(editor->toPlainText().isEmpty());
        EXPECT_EQ(dlg.m_strFileTitle.Str(), u"empty");
    });
}

TEST(OpenTextFileTest, FilesThatCannotBeOpenedAreReportedAndTheTextStays)
{
    TempDir dir;
    const auto missing = dir / "removed.txt";
    const auto locked = dir / "locked.txt";
    // This file has to exist while it is being chosen, so that the dialog accepts it. It is
    // removed only afterwards.
    WriteBytes(missing, "soon gone");
    WriteBytes(locked, "secret");
    // Write permission alone is left, so even the owner cannot read the file.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write);

    const struct Row {
        std::filesystem::path path;
        QString message;
        bool removeAfterChoosing;
    } rows[] = {
        {missing, "没有找到 " + Q(missing) + "。", true},
        {locked, "拒绝访问 " + Q(locked) + "。", false},
    };
    for (const Row& row : rows) {
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            auto* editor = Control<QPlainTextEdit>(dlg, IDC_TEXT);
            editor->setPlainText("旧文字");
            ASSERT_TRUE(dlg.UpdateData(TRUE));

            // Root reads any file; as another file-system user it cannot.
            const bool dropRights = geteuid() == 0 && !row.removeAfterChoosing;
            // setfsuid changes the user for file access only. The effective user stays root, which
            // is what allows the switch back. Leaving user 0 also takes away the capabilities with
            // which root passes over file permissions.
            if (dropRights)
                setfsuid(65534);
            const auto boxes = OpenWith(dlg, [&](QFileDialog* d) {
                EnterFileName(d, Q(row.path));
                // The accepted signal comes when the file dialog has taken the name but before its
                // caller goes on, so the file vanishes between the choice and the reading.
                if (row.removeAfterChoosing)
                    QObject::connect(d, &QDialog::accepted, [&] { std::filesystem::remove(row.path); });
                static_cast<QDialog*>(d)->accept();
            });
            // Goes back to root before the first ASSERT, which would leave the script early and
            // keep the wrong user for the rest of the program.
            if (dropRights)
                setfsuid(0);

            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, row.message);
            EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
            EXPECT_EQ(boxes[0].title, "Tembrix");
            // The title takes the chosen file's name even though the opening failed; only the text
            // is kept.
            EXPECT_EQ(dlg.m_strFileTitle.ToUtf8(), row.path.stem().string());
            EXPECT_EQ(dlg.m_strText.Str(), u"旧文字");
            EXPECT_EQ(editor->toPlainText(), "旧文字");
        });
    }
}

TEST(OpenTextFileTest, FilesThatAreNotTextAreRefusedAndTheTextStays)
{
    TempDir dir;
    const auto picture = dir / "picture.txt";
    const auto book = dir / "book.epub";
    // A PNG signature and a run of zero bytes under a .txt name, so the refusal has to come from
    // the content. The explicit length of 100 matters, as a literal would end at its first NUL.
    WriteBytes(picture, std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, '\0'));
    // A book whose one chapter cannot be read is not opened without it.
    const auto damaged = dir / "damaged.epub";
    WriteBytes(damaged, Damaged(Archive(dir, Book()), "OEBPS/text/c2.xhtml", true));
    testsupport::EpubFiles packageless = Book();
    // An opening tag that is never closed, so the package file is not valid XML. The index depends
    // on the order of the entries Book() returns; the row's message is right only while entry 2 is
    // the package file.
    packageless[2].second = "<package>";
    const auto noPackage = dir / "nopackage.epub";
    WriteBytes(noPackage, Archive(dir, packageless));
    // The signature and 26 zero bytes fill the 30 bytes of a ZIP entry's header. A name and
    // content follow, but no central directory, so it starts like a book and cannot be read as an
    // archive.
    WriteBytes(book, std::string("PK\x03\x04", 4) + std::string(26, '\0') + "mimetypeapplication/epub+zip");
    const struct Row {
        std::filesystem::path path;
        QString message;
    } rows[] = {
        {picture, Q(picture) + " 不是文本文件（而是图片、音频、压缩包或程序等），无法朗读。请选择一个文本文件。"},
        {book, Q(book) + " 不是有效的 EPUB 电子书（压缩包已损坏，或缺少书的组成部分），无法打开。"},
        {damaged, Q(damaged) + " 不是有效的 EPUB 电子书（压缩包已损坏，或缺少书的组成部分），无法打开。"},
        {noPackage, "EPUB 电子书 " + Q(noPackage) + " 的包文件（书的内容清单）无法读取，无法打开。"},
    };
    for (const Row& row : rows) {
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            auto* editor = Control<QPlainTextEdit>(dlg, IDC_TEXT);
            editor->setPlainText("旧文字");
            ASSERT_TRUE(dlg.UpdateData(TRUE));
            const auto boxes = Open(dlg, row.path);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, row.message);
            EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
            EXPECT_EQ(dlg.m_strText.Str(), u"旧文字");
            EXPECT_EQ(editor->toPlainText(), "旧文字");
        });
    }
}

TEST(OpenTextFileTest, DevicesAndPipesAreRefusedWithoutWaiting)
{
    TempDir dir;
    const auto pipe = dir / "x.txt";
    const auto device = dir / "z.txt";
    // Opening a pipe for reading normally waits for a writer, so a dialog that opened it before
    // checking its kind would hang this test, not fail it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);  // nobody ever writes to it
    // The link has an ordinary .txt name, so the refusal depends on what it points to.
    std::filesystem::create_symlink("/dev/zero", device);  // never ends
    for (const auto& path : {pipe, device}) {
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            auto* editor = Control<QPlainTextEdit>(dlg, IDC_TEXT);
            editor->setPlainText("旧文字");
            ASSERT_TRUE(dlg.UpdateData(TRUE));
            const auto boxes = Open(dlg, path);
            ASSERT_EQ(boxes.size(), 1u) << path;
            EXPECT_EQ(boxes[0].text, Q(path) + " 不是普通文件（而是设备、管道或套接字），无法打开。请选择一个文本文件。");
            EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
            EXPECT_EQ(dlg.m_strText.Str(), u"旧文字");
            EXPECT_EQ(editor->toPlainText(), "旧文字");
        });
    }
}

TEST(OpenTextFileTest, FileDialogsLeaveTheUsersSettingsAlone)
{
    // Qt's file dialog would keep its history in the user's "QtProject.conf".
    const std::filesystem::path settings =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() + "/QtProject.conf";
    const bool existed = std::filesystem::exists(settings);
    // last_write_time throws for a file that does not exist, so it is asked only when there is
    // one.
    const auto written = existed ? std::filesystem::last_write_time(settings) : std::filesystem::file_time_type{};
    TempDir dir;
    WriteBytes(dir / "a.txt", "你好");
    CVelmoraDlg dlg;
    RunModal(dlg, [&] { EXPECT_TRUE(Open(dlg, dir / "a.txt").empty()); });
    // Settings that were absent must still be absent. Settings that were there must also keep
    // their time, which the next check covers.
    EXPECT_EQ(std::filesystem::exists(settings), existed);
    if (existed) {
        EXPECT_EQ(std::filesystem::last_write_time(settings), written);
    }
}

namespace {

// Drags `data` onto `target` and drops it there, as a file manager or another
// program does.
void DropOn(QWidget* target, const QMimeData& data)
{
    const QPoint at = target->rect().center();
    // The enter event goes first, as in a real drag, where a widget says whether it takes the data
    // before anything is dropped. sendEvent delivers both at once, so the events can live on the
    // stack.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The caller owns the result. It is made on the heap because a QMimeData cannot be copied.
QMimeData* Files(const std::filesystem::path& path)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(Q(path))});
    return data;
}

}  // namespace

TEST(OpenTextFileTest, DroppedFilesOpenAsTheOpenButtonOpensThem)
{
    TempDir dir;
    const auto novel = dir / "三国.txt";
    WriteBytes(novel, "\xB5\xDA\xD2\xBB\xBB\xD8\xA3\xAC\xC1\xE9\xB8\xF9");  // 第一回，灵根 in GBK
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        auto* editor = Control<QPlainTextEdit>(dlg, IDC_TEXT);
        // On the editor, and on the dialog itself.
        for (QWidget* target : {editor->viewport(), DialogWidget(dlg)}) {
            // Cleared for each target, or the text from the first drop would pass for the second
            // one's.
            editor->clear();
            std::unique_ptr<QMimeData> file(Files(novel));
            DropOn(target, *file);
            // The text may arrive after the drop event has returned, so the event loop is served
            // until it is there.
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor->toPlainText() == "第一回，灵根"; }));
            EXPECT_TRUE(dlg.m_strText.Str() == u"第一回，灵根");
            EXPECT_EQ(dlg.m_strFileTitle.ToUtf8(), "三国");
        }

        // A file that is not there says what "打开txt文件" says, and the text stays.
        std::unique_ptr<QMimeData> missing(Files(dir / "missing.txt"));
        DropOn(editor->viewport(), *missing);
        // Boxes are watched for only from here on, so this relies on the message coming after the
        // drop event is over. A box opened within the event would block with nothing to close it.
        const auto boxes = WaitForMessageBoxes(1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "没有找到 " + Q(dir / "missing.txt") + "。");
        EXPECT_EQ(editor->toPlainText(), "第一回，灵根");

        // Text from another program is text.
        QMimeData words;
        words.setText("你好");
        editor->clear();
        // Dropped text goes in during the event itself, so no wait is needed before the check.
        DropOn(editor->viewport(), words);
        EXPECT_EQ(editor->toPlainText(), "你好");
    });
}

TEST(OpenTextFileTest, ANovelOpensWhileTheWindowAnswersAndTakesNoInputUntilItIsIn)
{
    TempDir dir;
    // Lines of a novel's length.
    std::u16string text = LongText(400000);
    // Line breaks replace characters at 150, 300 and so on, so the length does not change.
    for (std::size_t at = 150; at < text.size(); at += 150)
        text[at] = u'\n';
    WriteBytes(dir / "novel.txt", Utf16ToUtf8(text));
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        auto* editor = Control<QPlainTextEdit>(dlg, IDC_TEXT);
        QWidget* window = DialogWidget(dlg);
        int beats = 0;
        bool inputTakenMeanwhile = false;
        QTimer heartbeat;
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            ++beats;
            const QCursor* cursor = QApplication::overrideCursor();
            // One bad tick is enough, since the flag is never reset. Input counts as taken if the
            // window is enabled or the wait cursor is not showing.
            inputTakenMeanwhile |= window->isEnabled() || !cursor || cursor->shape() != Qt::WaitCursor;
        });
        const auto boxes = OpenWith(dlg, [&](QFileDialog* d) {
            EnterFileName(d, Q(dir / "novel.txt"));
            // Started only just before accepting: while the file dialog is still open there is no
            // wait cursor, and a tick then would set the flag.
            heartbeat.start();
            static_cast<QDialog*>(d)->accept();
        });
        heartbeat.stop();
        EXPECT_TRUE(boxes.empty());
        // This also gives the next check its weight, as with no beats the flag would stay false
        // without having looked at anything.
        EXPECT_GE(beats, 3) << "the window served its timers while the text went in";
        EXPECT_FALSE(inputTakenMeanwhile);
        EXPECT_TRUE(window->isEnabled());
        // Null means that every override cursor set during the opening was taken off again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(editor->toPlainText() == QString::fromStdU16String(text));
        EXPECT_TRUE(dlg.m_strText.Str() == text);
    });
}

TEST(OpenTextFileTest, TheOpenDialogOffersTextFilesFirstThenEpubBooks)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", "你好");
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        QStringList filters;
        EXPECT_TRUE(OpenWith(dlg, [&](QFileDialog* dialog) {
                        // The filters are copied while the dialog is open, and then the usual
                        // answer is called on it directly so that the click can finish.
                        filters = dialog->nameFilters();
                        ChooseFile(Q(dir / "a.txt"))(dialog);
                    }).empty());
        // Each as the user reads it, with the patterns Qt is given after it.
        ASSERT_EQ(filters.size(), 2);
        // Only the start is compared, which leaves the patterns that follow free to change.
        EXPECT_TRUE(filters[0].startsWith("文本文档 (*.txt)")) << filters[0].toStdString();
        EXPECT_TRUE(filters[1].startsWith("EPUB 电子书 (*.epub)")) << filters[1].toStdString();
        EXPECT_EQ(dlg.m_strText.Str(), u"你好");
    });
}
