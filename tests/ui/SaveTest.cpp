// Saving: the save dialog, its worker, and the single-file and split conversions,
// with the real voice and real files.

#include "app/VelmoraDlg.h"
#include "convert/SaveAudioDlg.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/EpubBooks.h"
#include "support/FileSystems.h"
#include "support/SoundServer.h"
#include "support/SpeechDoubles.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace testsupport;

namespace {

// fromStdString reads the bytes as UTF-8, so the Chinese file names used below survive only where
// the path's narrow encoding is UTF-8.
QString Q(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Polls done() and runs the Qt event loop between looks, so messages from a worker are handled on
// this thread while the test waits. A plain sleep would leave the dialog frozen and the condition
// never met. The condition is tested before the clock, so one that already holds returns true
// whatever the timeout.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from spinning at full load when processEvents finds
        // nothing to do.
        QTest::qSleep(5);
    }
    return true;
}

// Appends whole units until the text is long enough, then trims it: 40 characters of a
// 15-character sentence are three sentences, 45 characters, cut to 40. The unit must not be empty,
// or the loop would not end for a length above zero.
std::u16string Repeat(const std::u16string& unit, size_t length)
{
    std::u16string text;
    while (text.size() < length)
        text += unit;
    return text.substr(0, length);
}

// The log as lines.
std::vector<std::u16string> LogLines(const CSaveAudioDlg& dlg)
{
    // Splits at CR LF, and what follows the last break is a line too. "a\r\nb" gives two lines, an
    // empty log gives one empty line, and a log that ended in a break would give an empty last
    // line.
    std::vector<std::u16string> lines;
    const std::u16string& log = dlg.m_strStatus.Str();
    size_t start = 0;
    for (;;) {
        const size_t end = log.find(u"\r\n", start);
        lines.push_back(log.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos)
            return lines;
        // Steps over both characters of the break.
        start = end + 2;
    }
}

// Compares whole lines, so a message that is only part of a longer line is not counted.
int CountLines(const CSaveAudioDlg& dlg, const std::u16string& line)
{
    const auto lines = LogLines(dlg);
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// The process's virtual memory, in KiB.
long VirtualMemoryKiB()
{
    // VmSize counts address space that is mapped, even if never touched, so a thread stack left
    // behind shows in full.
    std::ifstream status("/proc/self/status");
    std::string line;
    // Finds the line that starts with "VmSize:" and reads what follows those seven characters;
    // stol skips the blanks before the number and stops at the unit after it.
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stol(line.substr(7));
    // Reached when the file cannot be read or has no such line, so zero means unknown.
    return 0;
}

// The two results are kept apart so that a test can tell a file dialog that never came from a
// worker that never ended.
struct SaveRun {
    bool askedForFile = false;
    bool finished = false;
};

// Presses "保存" in the save dialog, answers the worker's file dialog, and waits
// until the buttons say the worker is done.
SaveRun Save(CSaveAudioDlg& save, const std::function<void(QFileDialog*)>& answer)
{
    SaveRun run;
    auto* saveButton = Control<QPushButton>(save, IDOK);
    // The click and the wait run inside AnswerFileDialog, because the file dialog opens while the
    // worker runs and needs the event loop that WaitUntil turns.
    run.askedForFile = AnswerFileDialog(answer, [&] {
        saveButton->click();
        // Both the label and the enabled state are needed. A second save starts with this very
        // label on an enabled button, so the wait relies on the click having changed one of them
        // before it first looks.
        run.finished = WaitUntil([&] { return saveButton->text() == "重新保存" && saveButton->isEnabled(); });
    });
    return run;
}

// Runs the main dialog with `text` and `format` chosen, and the save dialog in it.
void WithSaveDialog(const std::u16string& text, const QString& format,
                    const std::function<void(CVelmoraDlg&, CSaveAudioDlg&)> script)
{
    // The save dialog runs in a modal loop nested in the main dialog's, so both exist while the
    // script runs. A failed ASSERT here leaves the lambda alone: the script is skipped, but the
    // test goes on after WithSaveDialog.
    CVelmoraDlg main;
    RunModal(main, [&] {
        Control<QPlainTextEdit>(main, IDC_TEXT)->setPlainText(QString::fromStdU16String(text));
        auto* formats = Control<QComboBox>(main, IDC_FORMAT);
        const int index = formats->findText(format);
        // findText gives -1 for a format the list does not have.
        ASSERT_GE(index, 0);
        formats->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
        // sent by hand for whatever listens to it.
        emit formats->activated(index);
        // Moves the controls' contents into the dialog's members, m_strText among them, before the
        // save dialog opens.
        ASSERT_TRUE(main.UpdateData(TRUE));
        CSaveAudioDlg save;
        RunModal(save, [&] { script(main, save); });
    });
}

}  // namespace

// Runs through counts that must be refused, with one message box each and no save started, then
// one odd count that must be accepted. Zero and "abc" are tried with the no-split box ticked as
// well, because the count is checked even when it will not be used.
TEST(SaveDialogTest, OpensWithItsDefaultsAndChecksTheCount)
{
    WithSaveDialog(u"你好", "22kHz 16 Bit Mono", [](CVelmoraDlg&, CSaveAudioDlg& save) {
        auto* count = Control<QLineEdit>(save, IDC_SPLIT_COUNT);
        auto* noSplit = Control<QCheckBox>(save, IDC_NO_SPLIT);
        EXPECT_EQ(count->text(), "1500");
        EXPECT_FALSE(noSplit->isChecked());
        EXPECT_TRUE(Control<QPlainTextEdit>(save, IDC_STATUS)->toPlainText().isEmpty());

        // "-1" is read as an unsigned number and becomes 4294967295. 4294967296, one more than a
        // UINT can hold, must stop at that same 4294967295 and not wrap to 0, which would bring up
        // the "大于0" message instead.
        const struct Row {
            const char* typed;
            bool noSplit;
            const char* message;  // nullptr: accepted
            // Zero here means that the stored count is not checked for the row.
            UINT stored;
        } rows[] = {
            {"0", false, "分割字数应当大于0，请重新填写！", 0},
            {"0", true, "分割字数应当大于0，请重新填写！", 0},
            {"abc", false, "请输入一个正整数。", 0},
            {"abc", true, "请输入一个正整数。", 0},
            {"", false, "请输入一个正整数。", 0},
            {"-1", false, "分割字数不能超过2147483647，请重新填写！", 4294967295u},
            {"4294967296", false, "分割字数不能超过2147483647，请重新填写！", 4294967295u},
        };
        for (const Row& row : rows) {
            count->setText(row.typed);
            noSplit->setChecked(row.noSplit);
            const auto boxes = CollectMessageBoxes([&] { Control<QPushButton>(save, IDOK)->click(); });
            // Exactly one box, and an ASSERT because boxes[0] is read next.
            ASSERT_EQ(boxes.size(), 1u) << row.typed;
            EXPECT_EQ(boxes[0].text, row.message) << row.typed;
            if (row.stored) {
                EXPECT_EQ(save.m_nSplitCount, row.stored) << row.typed;
            }
            EXPECT_EQ(Control<QPushButton>(save, IDOK)->text(), "保存") << "no save started";
        }
        noSplit->setChecked(false);

        // "12abc" is 12, and Enter in the field acts as "保存".
        count->setText("  12abc");
        count->setFocus();
        // The outer check holds only if a file dialog came up, which shows that Enter started a
        // save. The dialog is then rejected, so nothing is written.
        EXPECT_TRUE(AnswerFileDialog([](QFileDialog* d) { d->reject(); },
                                     [&] {
                                         QTest::keyClick(count, Qt::Key_Return);
                                         // The button is enabled again once the worker is done;
                                         // the checks below look at the labels it left.
                                         WaitUntil([&] { return Control<QPushButton>(save, IDOK)->isEnabled(); });
                                     }));
        // Blanks in front are skipped and the first letter ends the number.
        EXPECT_EQ(save.m_nSplitCount, 12u);
        // Cancelling the worker's file dialog still relabels the buttons.
        EXPECT_EQ(Control<QPushButton>(save, IDOK)->text(), "重新保存");
        EXPECT_EQ(Control<QPushButton>(save, IDCANCEL)->text(), "完成");
        // A cancelled save writes nothing to the log, not even the closing line.
        EXPECT_TRUE(save.m_strStatus.IsEmpty());
    });
}

// Saves in an unusual format over an old file, then compares the length with the same text spoken
// straight to a file by the dialog's voice. The reference may use another format because seconds
// do not depend on it. A second save from the same dialog follows, with no text.
TEST(SaveSingleFileTest, SavesTheTextInTheChosenFormatAndGivesTheOutputBack)
{
    TempDir dir;
    const auto path = dir / "book.wav";
    // A megabyte of 'x' has no WAV header, so a file that opens as WAV afterwards must have been
    // rewritten from its start.
    WriteBytes(path, std::string(1 << 20, 'x'));  // replaced without a question
    // The tag-like words go to the save and to the reference alike, so the lengths agree only if
    // both paths treat them the same way.
    const std::u16string text = u"滚滚长江东逝水，浪花淘尽英雄。<speak>是非成败转头空</speak>。";
    WithSaveDialog(text, "16kHz 8 Bit Stereo", [&](CVelmoraDlg& main, CSaveAudioDlg& save) {
        Control<QCheckBox>(save, IDC_NO_SPLIT)->setChecked(true);
        const SaveRun run = Save(save, ChooseFile(Q(path)));
        ASSERT_TRUE(run.askedForFile);
        ASSERT_TRUE(run.finished);
        const std::vector<std::u16string> expected = {u"音频文件将保存到:", path.u16string(), u"正在保存音频文件...",
                                                      u"保存完成！", u"保存工作已经结束！"};
        EXPECT_EQ(LogLines(save), expected);
        // The log's five lines are joined by four CR LF pairs, while the control gives each break
        // back as a single line feed, so the log is four characters longer.
        EXPECT_EQ(Control<QPlainTextEdit>(save, IDC_STATUS)->toPlainText().toStdU16String().size() + 4,
                  save.m_strStatus.Str().size()) << "the log control shows the log";

        const WavInfo info = ReadWav(path);
        ASSERT_TRUE(info.opened);
        EXPECT_EQ(info.rate, 16000);
        EXPECT_EQ(info.channels, 2);
        // The mask drops the container's bits and leaves the sample type; WAV stores 8-bit samples
        // unsigned.
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_U8);
        const auto reference = dir / "reference.wav";
        ASSERT_EQ(SpeakToFile(main.m_cpVoice, reference, PcmFormat(22050, 16, 1), text), S_OK);
        EXPECT_NEAR(info.seconds, ReadWav(reference).seconds, 0.1);

        // The voice speaks to the audio device again.
        CComPtr<ISpStreamFormat> output;
        ASSERT_EQ(main.m_cpVoice->GetOutputStream(&output), S_OK);
        CComPtr<ISpAudio> audio;
        // A file stream has no ISpAudio, so this fails if the voice was left speaking into the
        // saved file. The next line also checks that it is the main dialog's own output object and
        // not a new one.
        EXPECT_EQ(output.QueryInterface(&audio), S_OK);
        EXPECT_EQ(static_cast<ISpAudio*>(audio), static_cast<ISpAudio*>(main.m_cpOutAudio));

        // "重新保存": an empty text this time, and a new log.
        main.m_strText.Empty();
        const SaveRun again = Save(save, ChooseFile(Q(dir / "empty.wav")));
        ASSERT_TRUE(again.finished);
        // Ten lines would mean that the second log was added to the first.
        EXPECT_EQ(LogLines(save).size(), 5u);
        EXPECT_EQ(LogLines(save)[1], (dir / "empty.wav").u16string());
        // Even an empty text leaves a WAV file that opens.
        EXPECT_TRUE(ReadWav(dir / "empty.wav").opened);
    });
}

// For each row, compares the whole log, the folder and the number of files with what the table
// says, then speaks the first pieces again and compares lengths. This covers an exact multiple of
// the count, one character over it, a text shorter than the count and no text.
TEST(SaveSplitFilesTest, CutsTheTextIntoNumberedFiles)
{
    const std::u16string sentence = u"滚滚长江东逝水，浪花淘尽英雄。";
    // The number of files is the length divided by the count, rounded up: 3001 characters at 1500
    // give three files, the last holding one character. An empty text gives none.
    const struct Row {
        const char* what;
        std::u16string text;
        UINT count;
        // The checks below use the number of entries; the pieces themselves are cut again from the
        // text by position.
        std::vector<size_t> pieceLengths;  // one per file
    } rows[] = {
        {"3000 at 1500", Repeat(sentence, 3000), 1500, {1500, 1500}},
        {"3001 at 1500", Repeat(sentence, 3001), 1500, {1500, 1500, 1}},
        {"shorter than the count", Repeat(sentence, 40), 1500, {40}},
        {"empty", u"", 1500, {}},
        {"ten files", Repeat(sentence, 20), 2, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        // Cut by the user's characters, though numbers are read as longer words.
        {"numbers", Repeat(u"2024年3月5日，气温-5℃，涨了20%。", 60), 25, {25, 25, 10}},
    };
    for (const Row& row : rows) {
        TempDir dir;
        const auto folder = dir / "book";
        WithSaveDialog(row.text, "22kHz 16 Bit Mono", [&](CVelmoraDlg& main, CSaveAudioDlg& save) {
            Control<QLineEdit>(save, IDC_SPLIT_COUNT)->setText(QString::number(row.count));
            const SaveRun run = Save(save, ChooseFile(Q(folder)));
            ASSERT_TRUE(run.finished) << row.what;

            // The log opens with the count, the folder and an empty line, and then has four lines
            // for each file. Two files therefore make 3 + 8 + 1 = 12 lines. The expected list is
            // built whole, so an extra or missing empty line fails too.
            std::vector<std::u16string> expected = {
                u"共有" + std::u16string(CString::FromUtf8(std::to_string(row.pieceLengths.size())).Str()) + u"个音频文件将保存到文件夹中:",
                folder.u16string(), u""};
            for (size_t k = 0; k < row.pieceLengths.size(); ++k) {
                // Files take the folder's name and a number that starts at 1 and is not padded, so
                // the tenth is book10.wav.
                const auto file = folder / ("book" + std::to_string(k + 1) + ".wav");
                expected.insert(expected.end(), {u"", u"正在保存音频文件:", file.u16string(), u"保存完成！"});
            }
            expected.push_back(u"保存工作已经结束！");
            EXPECT_EQ(LogLines(save), expected) << row.what;
            // The folder is made even when there are no files to put in it.
            EXPECT_TRUE(std::filesystem::is_directory(folder)) << row.what;

            // Counts .wav files alone, since a playlist may lie beside them.
            size_t files = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                files += entry.path().extension() == ".wav";
            EXPECT_EQ(files, row.pieceLengths.size()) << row.what;

            // Each file holds the speech of its piece.
            for (size_t k = 0; k < row.pieceLengths.size() && k < 3; ++k) {
                const auto file = folder / ("book" + std::to_string(k + 1) + ".wav");
                // substr stops at the end of the text: for 3001 characters the third piece starts
                // at 3000 and is one character long.
                const std::u16string piece = row.text.substr(k * row.count, row.count);
                const auto reference = dir / ("piece" + std::to_string(k) + ".wav");
                ASSERT_EQ(SpeakToFile(main.m_cpVoice, reference, PcmFormat(22050, 16, 1), piece), S_OK);
                // Long pieces are synthesised by several engines, and an engine's
                // audio varies by a few samples with what it said before.
                const double seconds = ReadWav(reference).seconds;
                // The allowance grows with the length: 0.1 s for a very short piece, 0.4 s for one
                // of 300 s.
                EXPECT_NEAR(ReadWav(file).seconds, seconds, 0.1 + seconds * 0.001) << row.what << " file " << k + 1;
            }
        });
    }
}

// Two cases with the same 180 characters: a folder that appears at the last moment with files in
// it, and a folder that cannot be made because its parent does not exist.
TEST(SaveSplitFilesTest, FoldersThatExistOrCannotBeMade)
{
    const std::u16string text = Repeat(u"你好，世界。", 180);
    {
        // An existing folder is written into; same-named files are replaced.
        TempDir dir;
        const auto folder = dir / "existing";
        WithSaveDialog(text, "22kHz 16 Bit Mono", [&](CVelmoraDlg&, CSaveAudioDlg& save) {
            // 180 characters at 20 make nine files, so existing1.wav and existing2.wav are both
            // among those to be written.
            Control<QLineEdit>(save, IDC_SPLIT_COUNT)->setText("20");
            const SaveRun run = Save(save, [&](QFileDialog* d) {
                // The name is entered while the folder does not exist yet. Given the name of an
                // existing folder, a Qt file dialog may open that folder instead of accepting the
                // name.
                EnterFileName(d, Q(folder));
                // The folder appears once the name is chosen, as if made meanwhile.
                QObject::connect(d, &QDialog::accepted, [&] {
                    std::filesystem::create_directory(folder);
                    // Has no WAV header, so existing1.wav opens below only if the save replaced
                    // it.
                    WriteBytes(folder / "existing1.wav", std::string(1 << 20, 'x'));
                    WriteBytes(folder / "keep.txt", "keep");
                });
                // accept() is protected in QFileDialog and public in QDialog, hence the cast. The
                // call is virtual, so the file dialog's own version still runs and the accepted
                // signal above is sent.
                static_cast<QDialog*>(d)->accept();
            });
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(LogLines(save).back(), u"保存工作已经结束！");
            EXPECT_TRUE(ReadWav(folder / "existing2.wav").opened);
            EXPECT_TRUE(ReadWav(folder / "existing1.wav").opened);
            // Files with other names in the folder are left alone.
            EXPECT_TRUE(std::filesystem::exists(folder / "keep.txt"));
        });
    }
    {
        // A folder whose parent is missing: every file fails, none is made.
        TempDir dir;
        const auto folder = dir / "missing" / "book";
        WithSaveDialog(text, "22kHz 16 Bit Mono", [&](CVelmoraDlg& main, CSaveAudioDlg& save) {
            // 180 characters at 60 make three files: one that fails with its cause and two
            // reported as not tried.
            Control<QLineEdit>(save, IDC_SPLIT_COUNT)->setText("60");
            const SaveRun run = Save(save, ChooseFile(Q(folder)));
            ASSERT_TRUE(run.finished);
            const auto lines = LogLines(save);
            EXPECT_EQ(CountLines(save, u"保存时出现错误"), 3);
            // The first file tells why; the others that they were not tried.
            EXPECT_EQ(CountLines(save, (folder / "book1.wav").u16string() + u" 包含无效的路径。"), 1);
            EXPECT_EQ(CountLines(save, u"前面的文件出错，这个文件没有保存。"), 2);
            EXPECT_FALSE(std::filesystem::exists(folder));
            CComPtr<ISpStreamFormat> output;
            main.m_cpVoice->GetOutputStream(&output);
            // Both pointers are brought to the same interface before they are compared, because
            // one COM object may have a different address for each interface. The voice must be
            // back on the main dialog's output although no file was written.
            EXPECT_EQ(static_cast<ISpStreamFormat*>(output), static_cast<ISpStreamFormat*>(static_cast<ISpAudio*>(main.m_cpOutAudio)));
        });
    }
}

// Fifty characters at ten a file would make five files. The third speaking call fails, so two
// files are complete, the third is left empty and the rest are never begun.
TEST(SaveSplitFilesTest, ASpeakFailureOnTheThirdFileEndsTheRun)
{
    // The double is set up before the dialogs are created, so that the main dialog gets it in
    // place of the real voice.
    SpeechDoubles doubles;
    doubles.replaceVoice = true;
    doubles.voice.failSpeakingCall = 3;
    TempDir dir;
    const auto folder = dir / "book";
    WithSaveDialog(Repeat(u"你好，世界。", 50), "22kHz 16 Bit Mono", [&](CVelmoraDlg&, CSaveAudioDlg& save) {
        Control<QLineEdit>(save, IDC_SPLIT_COUNT)->setText("10");
        const SaveRun run = Save(save, ChooseFile(Q(folder)));
        ASSERT_TRUE(run.finished);
        const auto lines = LogLines(save);
        // Keeps lines.end() - 5 inside the list.
        ASSERT_GE(lines.size(), 5u);
        const std::vector<std::u16string> tail(lines.end() - 5, lines.end());
        const std::vector<std::u16string> expected = {
            u"正在保存音频文件:", (folder / "book3.wav").u16string(),
            u"转换时发生错误，这可能由于字数过多，或者当前选择的语音不可用", u"请做相应更改后再试.", u"保存工作已经结束！"};
        EXPECT_EQ(tail, expected);
        EXPECT_GT(ReadWav(folder / "book1.wav").seconds, 0.5);
        EXPECT_GT(ReadWav(folder / "book2.wav").seconds, 0.5);
        // The file is created before the voice speaks into it, so the failed one stays behind with
        // no samples.
        EXPECT_TRUE(std::filesystem::exists(folder / "book3.wav"));
        EXPECT_EQ(ReadWav(folder / "book3.wav").frames, 0);
        EXPECT_FALSE(std::filesystem::exists(folder / "book4.wav"));
    });
}

// Closes the save dialog in the middle of a split save. The dialog must go away by itself, report
// a cancel, leave part of the files and give the voice back its output.
TEST(SaveDialogTest, ClosingDuringASaveStopsItAndTheDialogClosesWhenTheWorkerEnds)
{
    TempDir dir;
    // 400 times 35 characters are 14,000, which at 300 a file would make 47 files. Fewer than 40
    // at the end therefore shows that the save was cut short.
    std::u16string longText;
    for (int i = 0; i < 400; ++i)
        longText += u"滚滚长江东逝水，浪花淘尽英雄。是非成败转头空，青山依旧在，几度夕阳红。";
    CVelmoraDlg main;
    RunModal(main, [&] {
        Control<QPlainTextEdit>(main, IDC_TEXT)->setPlainText(QString::fromStdU16String(longText));
        ASSERT_TRUE(main.UpdateData(TRUE));
        // Noted before the save, to compare with the voice's output after it.
        CComPtr<ISpStreamFormat> before;
        main.m_cpVoice->GetOutputStream(&before);
        CSaveAudioDlg save;
        bool closedWhileSaving = false;
        const INT_PTR result = RunModal(save, [&] {
            Control<QLineEdit>(save, IDC_SPLIT_COUNT)->setText("300");
            auto* noSplit = Control<QCheckBox>(save, IDC_NO_SPLIT);
            AnswerFileDialog(ChooseFile(Q(dir / "book")), [&] {
                Control<QPushButton>(save, IDOK)->click();
                // The second file exists once the first piece is done and the next has begun, so
                // the close lands in the middle of the run.
                WaitUntil([&] { return std::filesystem::exists(dir / "book" / "book2.wav"); });
            });
            noSplit->setChecked(true);  // no effect on the running save
            // Read before the close, as proof that a save was still running at that moment.
            closedWhileSaving = Control<QPushButton>(save, IDOK)->text() == "正在保存...";
            DialogWidget(save)->close();  // the close box
            // The widget may already be gone or merely hidden, and either counts as closed.
            WaitUntil([&] { return !DialogWidget(save) || !DialogWidget(save)->isVisible(); }, 10000);
        });
        EXPECT_TRUE(closedWhileSaving);
        EXPECT_EQ(result, IDCANCEL);
        size_t files = 0;
        // Counts the files that open as audio, so a playlist in the folder would not add to the
        // number.
        for (const auto& entry : std::filesystem::directory_iterator(dir / "book"))
            files += ReadWav(entry.path()).opened;
        EXPECT_GE(files, 2u);
        EXPECT_LT(files, 40u) << "the save stopped";
        // The voice is back on its output and idle.
        CComPtr<ISpStreamFormat> after;
        main.m_cpVoice->GetOutputStream(&after);
        EXPECT_EQ(static_cast<ISpStreamFormat*>(after), static_cast<ISpStreamFormat*>(before));
        // With a timeout of zero this does not wait: S_OK means that the voice is idle already,
        // and S_FALSE would mean that it is still speaking.
        EXPECT_EQ(main.m_cpVoice->WaitUntilDone(0), S_OK);
    });
}

// Saves a long stretch of a real book with the default count of 1500. The number of files and the
// order of the playlist are worked out from the text the dialog holds, not from the text read from
// disk.
TEST(SaveSplitFilesTest, CorpusChaptersSplitIntoPlayableFiles)
{
    const auto path = CorpusDir() / "xiyouji-gb18030.txt";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "corpus not found at " << CorpusDir();
    // The cut is made in UTF-16 units and before the editor lengthens the line ends, so the dialog
    // ends up with more than 30,000.
    const std::u16string text = IconvToUtf16(path, "GB18030").substr(0, 30000);
    TempDir dir;
    const auto folder = dir / "xiyouji";
    WithSaveDialog(text, "11kHz 8 Bit Mono", [&](CVelmoraDlg&, CSaveAudioDlg& save) {
        const SaveRun run = Save(save, ChooseFile(Q(folder)));
        ASSERT_TRUE(run.finished);
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".wav")
                continue;
            const WavInfo info = ReadWav(entry.path());
            EXPECT_TRUE(info.opened && info.seconds > 1) << entry.path();
            ++files;
        }
        // The editor ends its lines with CR LF, so the text saved is what it holds.
        const size_t length = static_cast<size_t>(g_pMainDlg->m_strText.GetLength());
        EXPECT_GT(length, 30000u);
        // Division rounded up: 30,600 characters give 32,099 / 1500 = 21 files, the last one
        // shorter. An exact multiple gets no extra file.
        EXPECT_EQ(files, (length + 1499) / 1500);
        // Beside them, the playlist lists them in play order: 1, 2, … 10, 11, …
        std::ifstream playlist(folder / "xiyouji.m3u8");
        // Lines that begin with "#" are the playlist's directives; the others are file names.
        std::vector<std::string> listed;
        for (std::string line; std::getline(playlist, line);)
            if (!line.starts_with("#"))
                listed.push_back(line);
        ASSERT_EQ(listed.size(), files);
        // Numeric order: sorted as text, xiyouji10.wav would come before xiyouji2.wav.
        for (size_t k = 0; k < files; ++k)
            EXPECT_EQ(listed[k], "xiyouji" + std::to_string(k + 1) + ".wav");
    });
}

// Follows the chosen file type through the list, the file dialog's filter and the saved file,
// first for one file and then for a file per chapter. The order of the parts matters, as the
// second save keeps the MP3 type chosen for the first.
TEST(SaveDialogTest, FileTypeAndChaptersReachTheFiles)
{
    const std::u16string text = u"第一回 灵根育孕源流出\n话说天下大势。\n第二回 悟彻菩提真妙理\n今天的天气很好。\n"
                                u"第三回 四海千山皆拱伏\n我们一起去公园散步吧。\n";
    TempDir dir;
    WithSaveDialog(text, "22kHz 16 Bit Mono", [&](CVelmoraDlg&, CSaveAudioDlg& save) {
        auto* types = Control<QComboBox>(save, IDC_FILE_TYPE);
        auto* byChapter = Control<QCheckBox>(save, IDC_BY_CHAPTER);
        QStringList names;
        for (int k = 0; k < types->count(); ++k)
            names << types->itemText(k);
        // The order is checked as well as the names, since the tests pick a type by its index: 1
        // is MP3 and 5 is M4B.
        EXPECT_EQ(names, (QStringList{"WAV", "MP3", "Opus", "Ogg Vorbis", "FLAC", "M4B 有声书"}));
        EXPECT_EQ(types->currentText(), "WAV");
        EXPECT_FALSE(byChapter->isChecked());

        // One file: the file dialog offers the type chosen and adds its extension.
        types->setCurrentIndex(1);
        // click() acts as the user would and sends clicked, which setChecked does not. The chapter
        // box must follow this one, disabled here and enabled again by the click further down.
        Control<QCheckBox>(save, IDC_NO_SPLIT)->click();
        EXPECT_FALSE(byChapter->isEnabled()) << "one file has no chapters";
        QStringList filters;
        // Wraps the usual answer in order to note the filters while the file dialog still exists.
        const SaveRun one = Save(save, [&](QFileDialog* d) {
            filters = d->nameFilters();
            // The name is given without an extension; the file is looked for below as book.mp3.
            ChooseFile(Q(dir / "book"))(d);
        });
        ASSERT_TRUE(one.finished);
        ASSERT_EQ(filters.size(), 1);
        EXPECT_TRUE(filters[0].startsWith("音频文件 (*.mp3)")) << filters[0].toStdString();
        EXPECT_EQ(ReadWav(dir / "book.mp3").format, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);

        EXPECT_FALSE(std::filesystem::exists(dir / "book.lrc")) << "no subtitles unless asked";

        // By chapter: a file a chapter, its title after its path, and a
        // playlist; subtitles beside each when asked.
        Control<QCheckBox>(save, IDC_NO_SPLIT)->click();
        EXPECT_TRUE(byChapter->isEnabled());
        byChapter->setChecked(true);
        Control<QCheckBox>(save, IDC_SUBTITLES)->setChecked(true);
        const auto folder = dir / "西游记";
        ASSERT_TRUE(Save(save, ChooseFile(Q(folder))).finished);
        const auto lines = LogLines(save);
        const char* titles[] = {"第一回 灵根育孕源流出", "第二回 悟彻菩提真妙理", "第三回 四海千山皆拱伏"};
        for (int k = 1; k <= 3; ++k) {
            const QString title = titles[k - 1];
            const auto file = folder / ("西游记" + std::to_string(k) + ".mp3");
            // The path and title must form one whole line, once, so neither a missing title nor a
            // repeated file passes.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), (Q(file) + " " + title).toStdU16String()), 1) << k;
            EXPECT_GT(ReadWav(file).seconds, 1.0) << k;
            const std::string lrc = ReadBytes(folder / ("西游记" + std::to_string(k) + ".lrc"));
            // Each file's subtitles count from its own start, so every chapter's title stands at
            // zero and not at its place in the book.
            EXPECT_NE(lrc.find("[00:00.00]" + title.toStdString() + "\n"), std::string::npos) << lrc;
        }
        EXPECT_EQ(CountLines(save, u"保存完成！"), 3);
        EXPECT_TRUE(std::filesystem::exists(folder / "西游记.m3u8"));
    });
}

namespace {

// The lines of an LRC file: time in seconds, and text.
std::vector<std::pair<double, std::string>> LrcLines(const std::filesystem::path& path)
{
    // Lines that do not have a time followed by some text, such as tags, are dropped.
    // "[01:02.50]abc" becomes 62.5 and "abc".
    std::vector<std::pair<double, std::string>> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        int m = 0, s = 0, f = 0;
        char text[512] = {};
        // The width 511 leaves room for the terminator in the 512-byte buffer. The fraction is
        // taken as hundredths, so it must have two digits. Four matches are required, which also
        // drops a time with no text after it.
        if (std::sscanf(line.c_str(), "[%d:%d.%d]%511[^\n]", &m, &s, &f, text) == 4)
            lines.emplace_back(m * 60 + s + f / 100.0, text);
    }
    return lines;
}

}  // namespace

TEST(SaveDialogTest, AnEpubsChaptersAreCutAndMarkedAtTheirHeadings)
{
    // Chapters of many paragraphs, each a line: a chapter cut or marked a
    // unit early for each line break before it would begin inside the one
    // before.
    const char* names[] = {"出发", "过河", "进城", "回家"};
    const char* numbers[] = {"一", "二", "三", "四"};
    std::vector<std::pair<std::string, std::vector<std::string>>> chapters;
    // Builds four chapters of twelve paragraphs. Each paragraph names its chapter and its number,
    // so no two lines are the same and a cut in the wrong place shows up as the wrong line.
    for (int k = 0; k < 4; ++k) {
        std::vector<std::string> paragraphs;
        for (int j = 1; j <= 12; ++j)
            paragraphs.push_back(std::string(names[k]) + "这一章的第" + std::to_string(j) + "句话。");
        chapters.emplace_back(std::string("第") + numbers[k] + "章 " + names[k], paragraphs);
    }
    TempDir dir;
    Archive(dir, ChapterBook(chapters));
    CVelmoraDlg main;
    RunModal(main, [&] {
        // Opens the book through the main dialog's own button; any message box on the way fails
        // the test.
        ASSERT_TRUE(AnswerFileDialog(ChooseFile(Q(dir / "book.epub")), [&] {
            EXPECT_TRUE(CollectMessageBoxes([&] { Control<QPushButton>(main, IDC_OPEN_TXT)->click(); }).empty());
        }));
        ASSERT_TRUE(main.UpdateData(TRUE));
        CSaveAudioDlg save;
        RunModal(save, [&] {
            // A file a chapter: each begins with its heading and ends with its last paragraph.
            Control<QCheckBox>(save, IDC_BY_CHAPTER)->setChecked(true);
            Control<QCheckBox>(save, IDC_SUBTITLES)->setChecked(true);
            ASSERT_TRUE(Save(save, ChooseFile(Q(dir / "书"))).finished);
            for (std::size_t k = 0; k < chapters.size(); ++k) {
                const auto lines = LrcLines(dir / "书" / ("书" + std::to_string(k + 1) + ".lrc"));
                ASSERT_FALSE(lines.empty()) << k;
                // A cut made too early would put the end of the chapter before in front of the
                // heading, and would lose this chapter's last paragraph, which the next line
                // checks.
                EXPECT_EQ(lines.front().second, chapters[k].first) << k;
                EXPECT_EQ(lines.back().second, chapters[k].second.back()) << k;
            }
            // Text before the first heading or after the last chapter must not make a file of its
            // own.
            EXPECT_FALSE(std::filesystem::exists(dir / "书" / "书5.lrc"));

            // One M4B: each chapter's mark where its subtitles say its heading is spoken.
            Control<QCheckBox>(save, IDC_NO_SPLIT)->click();
            // Index 5 is M4B. The subtitle box is still ticked from the first save, and the check
            // below needs the .lrc file that this brings.
            Control<QComboBox>(save, IDC_FILE_TYPE)->setCurrentIndex(5);
            ASSERT_TRUE(Save(save, ChooseFile(Q(dir / "书.m4b"))).finished);
            const auto lines = LrcLines(dir / "书.lrc");
            const auto marks = ChaptersOf(dir / "书.m4b");
            ASSERT_EQ(marks.size(), chapters.size());
            for (std::size_t k = 0; k < chapters.size(); ++k) {
                EXPECT_EQ(marks[k].second, chapters[k].first) << k;
                // Looks up the heading among the subtitles of the same save, so the mark is held
                // against when the heading was spoken and not against an estimate.
                const auto heading = std::find_if(lines.begin(), lines.end(),
                                                  [&](const auto& line) { return line.second == chapters[k].first; });
                ASSERT_NE(heading, lines.end()) << k;
                // A quarter of a second allows for the rounding of both times; a mark off by a
                // whole line would miss by more.
                EXPECT_NEAR(marks[k].first, heading->first, 0.25) << k;
            }
        });
    });
}

// The window names a book and gives it its cover as the command line does:
// a text file's head and the picture beside it, an EPUB book's own.
TEST(SaveDialogTest, TheOpenedFilesCoverAndNamesReachTheTags)
{
    // One row opens a text file with a title and author at its head and a picture of the same name
    // beside it, the other an EPUB with its cover inside. The title tag differs from both file
    // names, so it cannot have been taken from them.
    TempDir dir;
    WriteBytes(dir / "三国.txt", "书名：三国演义\n作者：罗贯中\n\n第一回 宴桃园\n滚滚长江东逝水。\n");
    const std::string png = MakeTestPicture(dir / "三国.png");
    const std::string jpeg = MakeTestPicture(dir / "cover.jpg");
    Archive(dir, {{"mimetype", "application/epub+zip"},
                  {"META-INF/container.xml", kContainer},
                  {"OEBPS/content.opf",
                   Package(R"(<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>)"
                           R"(<item id="img" href="cover.jpg" media-type="image/jpeg" properties="cover-image"/>)",
                           R"(<itemref idref="c1"/>)")},
                  {"OEBPS/c1.xhtml", Chapter("<p>滚滚长江东逝水。</p>")},
                  {"OEBPS/cover.jpg", jpeg}});
    // The archive is written as book.epub and gets its Chinese name afterwards.
    std::filesystem::rename(dir / "book.epub", dir / "水浒.epub");
    const struct {
        const char* opened;
        const char* saved;
        std::string cover;
        // What the log must name as the cover's source: the picture's path, or the book's path and
        // the place inside it.
        std::string origin;
        const char* title;
    } rows[] = {
        {"三国.txt", "书.mp3", png, (dir / "三国.png").string(), "三国演义"},
        {"水浒.epub", "书.m4b", jpeg, (dir / "水浒.epub").string() + ": OEBPS/cover.jpg", "三国演义"},
    };
    for (const auto& row : rows) {
        CVelmoraDlg main;
        RunModal(main, [&] {
            ASSERT_TRUE(AnswerFileDialog(ChooseFile(Q(dir / row.opened)), [&] {
                EXPECT_TRUE(CollectMessageBoxes([&] { Control<QPushButton>(main, IDC_OPEN_TXT)->click(); }).empty());
            }));
            ASSERT_TRUE(main.UpdateData(TRUE));
            CSaveAudioDlg save;
            RunModal(save, [&] {
                Control<QCheckBox>(save, IDC_NO_SPLIT)->setChecked(true);
                ASSERT_TRUE(Save(save, ChooseFile(Q(dir / row.saved))).finished);
                const auto lines = LogLines(save);
                // The cover is the first thing the log tells, ahead of the line about where the
                // audio goes.
                EXPECT_EQ(lines.front(), u"使用封面：" + QString::fromStdString(row.origin).toStdU16String());
            });
        });
        const auto tags = ProbedTags(dir / row.saved);
        // "mjpeg" is the codec name for a JPEG picture, so the picture must be stored in its own
        // format and not converted.
        EXPECT_EQ(tags.at("codec"), row.cover == png ? "png" : "mjpeg") << row.opened;
        // Compared inside EXPECT_TRUE, so a mismatch does not print the bytes of both pictures.
        EXPECT_TRUE(AttachedPicture(dir / row.saved) == row.cover) << row.opened;
        EXPECT_EQ(tags.at("title"), row.title) << row.opened;
        EXPECT_EQ(tags.at("artist"), "罗贯中") << row.opened;
        EXPECT_EQ(tags.at("comment"), "中文（普通话）") << row.opened;
    }
}

TEST(SaveDialogTest, MinimizeHidesTheMainWindow)
{
    WithSaveDialog(u"你好", "22kHz 16 Bit Mono", [](CVelmoraDlg& main, CSaveAudioDlg& save) {
        Control<QPushButton>(save, IDC_MINIMIZE)->click();
        EXPECT_TRUE(DialogWidget(main)->isMinimized());
        // Restores the main window before the two dialogs close.
        DialogWidget(main)->showNormal();
    });
}

TEST(SaveDialogTest, TheCaptionShowsProgressWhileSaving)
{
    TempDir dir;
    // Long enough that no machine saves it before the caption has shown
    // progress; the save is then closed.
    const std::u16string text = Repeat(u"滚滚长江东逝水，浪花淘尽英雄。是非成败转头空，青山依旧在，几度夕阳红。", 400000);
    CVelmoraDlg main;
    RunModal(main, [&] {
        Control<QPlainTextEdit>(main, IDC_TEXT)->setPlainText(QString::fromStdU16String(text));
        ASSERT_TRUE(main.UpdateData(TRUE));
        CSaveAudioDlg save;
        // Declared outside the modal loop, because the list is read again after the dialog has
        // closed.
        QStringList captions;
        bool progressShown = false;
        RunModal(save, [&] {
            Control<QCheckBox>(save, IDC_NO_SPLIT)->setChecked(true);
            QWidget* window = DialogWidget(save);
            QObject::connect(window, &QWidget::windowTitleChanged, [&](const QString& title) { captions << title; });
            AnswerFileDialog(ChooseFile(Q(dir / "long.wav")), [&] {
                Control<QPushButton>(save, IDOK)->click();
                // Looks through the captions seen so far and not just the current one, so progress
                // that shows briefly between two polls still counts.
                progressShown = WaitUntil([&] {
                    return std::any_of(captions.begin(), captions.end(), [](const QString& caption) {
                        return caption.startsWith("保存wav文件 - 已完成 ") && caption.contains("%");
                    });
                });
            });
            // Progress belongs in the caption alone; in the log it would add a line for each step.
            for (const std::u16string& line : LogLines(save))
                EXPECT_EQ(line.find(u"已完成"), std::u16string::npos) << "progress stays out of the log";
            window->close();
            WaitUntil([&] { return !DialogWidget(save) || !DialogWidget(save)->isVisible(); }, 30000);
        });
        EXPECT_TRUE(progressShown) << captions.join(" | ").toStdString();
        ASSERT_FALSE(captions.isEmpty());
        // The last caption must be the plain one, though this save was closed and did not run to
        // its end.
        EXPECT_EQ(captions.last(), "保存wav文件") << "the caption is itself again once the save ends";
    });
}

// Lets a preview fail in the background and then saves with the same voice. The failure stays in
// the voice's status, and the save must not take it for its own.
TEST(SaveSplitFilesTest, APreviewThatLostItsSoundServerDoesNotFailTheNextSave)
{
    // The server runs and PULSE_SERVER points at it before the main dialog is created, so that the
    // voice's audio output uses this server and killing it disturbs no other.
    PrivateSoundServer server;
    ASSERT_TRUE(server.IsRunning());
    const ScopedEnvironment pulse("PULSE_SERVER", server.Address());
    TempDir dir;
    const auto folder = dir / "book";
    CVelmoraDlg main;
    RunModal(main, [&] {
        Control<QPlainTextEdit>(main, IDC_TEXT)->setPlainText(
            QString::fromStdU16String(Repeat(u"滚滚长江东逝水，浪花淘尽英雄。", 300)));
        Control<QLineEdit>(main, IDC_PREVIEW_COUNT)->setText("300");
        ASSERT_TRUE(CollectMessageBoxes([&] { Control<QPushButton>(main, IDC_PREVIEW)->click(); }).empty());

        // The preview plays for a minute; its sound server goes away under it,
        // and nobody waits for the preview.
        SPVOICESTATUS status{};
        // Stream numbers start at 1, so a number other than zero means that the preview has begun.
        // Without this wait, the "done" awaited below could be that of a voice which had not
        // started yet.
        ASSERT_TRUE(WaitUntil([&] {
            main.m_cpVoice->GetStatus(&status, nullptr);
            return status.ulCurrentStream != 0;
        }));
        server.Kill();
        ASSERT_TRUE(WaitUntil([&] {
            main.m_cpVoice->GetStatus(&status, nullptr);
            return status.dwRunningState == SPRS_DONE;
        }));
        // Makes sure that the old failure is really there; otherwise the save below would prove
        // nothing.
        ASSERT_TRUE(FAILED(status.hrLastResult)) << "the preview failed";

        CSaveAudioDlg save;
        RunModal(save, [&] {
            // 300 characters at 100 make the three files counted below.
            Control<QLineEdit>(save, IDC_SPLIT_COUNT)->setText("100");
            ASSERT_TRUE(Save(save, ChooseFile(Q(folder))).finished);
            EXPECT_EQ(CountLines(save, u"保存完成！"), 3);
            EXPECT_EQ(CountLines(save, u"保存时出现错误"), 0);
        });
    });
}

namespace {

// Notes whether "保存" was already enabled each time the worker's end message arrived.
class WatchedSaveDlg : public CSaveAudioDlg {
public:
    // One entry for each end message, in order of arrival, so its size also tells how many workers
    // have reported.
    std::vector<bool> enabledWhenTheEndArrived;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The button is read before the message is passed on, because the base class's handling
        // may enable it. Read afterwards, the state would say nothing about what came first.
        if (message == WM_SAVE_THREAD_ENDED)
            enabledWhenTheEndArrived.push_back(Control<QPushButton>(*this, IDOK)->isEnabled());
        return CSaveAudioDlg::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

// Two saves and a cancelled one each end a worker. If the button came back before the end message,
// a user could start a second save while the first worker was still running.
TEST(SaveDialogTest, SaveAgainComesBackOnlyWhenTheWorkerHasEnded)
{
    TempDir dir;
    CVelmoraDlg main;
    RunModal(main, [&] {
        Control<QPlainTextEdit>(main, IDC_TEXT)->setPlainText("你好，世界。");
        ASSERT_TRUE(main.UpdateData(TRUE));
        WatchedSaveDlg save;
        RunModal(save, [&] {
            Control<QCheckBox>(save, IDC_NO_SPLIT)->setChecked(true);
            for (int run = 0; run < 2; ++run) {
                ASSERT_TRUE(Save(save, ChooseFile(Q(dir / "a.wav"))).finished);
                EXPECT_EQ(Control<QPushButton>(save, IDCANCEL)->text(), "完成");
            }
            // Cancelling the file dialog ends a worker too.
            EXPECT_TRUE(Save(save, [](QFileDialog* d) { d->reject(); }).finished);
        });
        // Compares the count and the states at once: three messages, one for each worker, each
        // finding the button still disabled.
        EXPECT_EQ(save.enabledWhenTheEndArrived, std::vector<bool>(3, false));
    });
}

TEST(SaveDialogTest, FinishedWorkersDoNotStayInMemory)
{
    TempDir dir;
    WithSaveDialog(u"你好。", "22kHz 16 Bit Mono", [&](CVelmoraDlg&, CSaveAudioDlg& save) {
        Control<QCheckBox>(save, IDC_NO_SPLIT)->setChecked(true);
        auto saveOnce = [&] { return Save(save, ChooseFile(Q(dir / "a.wav"))).finished; };
        // A worker never joined keeps its stack, 8 MiB, mapped for good, so
        // every save would add as much. Memory the process sets up once (a
        // thread's malloc arena, the file dialog's caches) shows as a jump in
        // a few saves only: the typical save must add nothing.
        std::vector<long> growth;
        // Taken before the first save, so the first difference includes whatever is set up once.
        long last = VirtualMemoryKiB();
        for (int run = 0; run < 9; ++run) {
            ASSERT_TRUE(saveOnce());
            const long now = VirtualMemoryKiB();
            growth.push_back(now - last);
            last = now;
        }
        // Puts the fifth smallest of the nine differences at index 4, which is the median. Up to
        // four saves with a jump leave it unchanged.
        std::nth_element(growth.begin(), growth.begin() + 4, growth.end());
        // 4096 KiB is half of one 8 MiB stack, so a stack left behind by each save goes over the
        // limit while small changes stay under it.
        EXPECT_LT(growth[4], 4 * 1024) << "median growth of a save, KiB";
    });
}

// The text file is offered as the target under other names. The save must refuse with one message,
// log nothing and leave the bytes as they were.
TEST(SaveDialogTest, TheTextFileBeingConvertedIsNeverSavedOver)
{
    TempDir dir;
    const auto textFile = dir / "book.txt";
    const std::string novel = "\xB5\xDA\xD2\xBB\xBB\xD8";  // 第一回, in GBK
    WriteBytes(textFile, novel);
    // A hard link and a symbolic link reach the same file by paths that differ from it, so
    // comparing path names would not notice that the target is the open text.
    std::filesystem::create_hard_link(textFile, dir / "same.txt");
    std::filesystem::create_symlink(textFile, dir / "link.txt");
    const struct Row {
        const char* what;
        bool noSplit;
        std::filesystem::path chosen;
    } rows[] = {
        {"one file, under another name", true, dir / "same.txt"},
        {"split, through a link", false, dir / "link.txt"},
    };
    for (const Row& row : rows) {
        CVelmoraDlg main;
        RunModal(main, [&] {
            ASSERT_TRUE(AnswerFileDialog(ChooseFile(Q(textFile)),
                                         [&] { Control<QPushButton>(main, IDC_OPEN_TXT)->click(); }));
            // The text is in the member as soon as the file is open, with no UpdateData call. The
            // check also shows that the GBK bytes were decoded.
            ASSERT_EQ(main.m_strText.Str(), u"第一回");
            CSaveAudioDlg save;
            RunModal(save, [&] {
                Control<QCheckBox>(save, IDC_NO_SPLIT)->setChecked(row.noSplit);
                SaveRun run;
                // Collects boxes during the whole run, so one shown after the file dialog has
                // closed is caught as well.
                const auto boxes = CollectMessageBoxes([&] { run = Save(save, ChooseFile(Q(row.chosen))); });
                ASSERT_TRUE(run.finished) << row.what;
                ASSERT_EQ(boxes.size(), 1u) << row.what;
                EXPECT_TRUE(boxes[0].text.contains("就是正在转换的文本文件")) << row.what;
                // An empty log shows that the save was turned down before it began.
                EXPECT_TRUE(save.m_strStatus.IsEmpty()) << row.what;
                EXPECT_EQ(Control<QPushButton>(save, IDCANCEL)->text(), "完成");
            });
        });
        // Read from disk after both dialogs are gone, so a late write would show too.
        EXPECT_EQ(ReadBytes(textFile), novel) << row.what;
    }
}

// Makes a save fail on a full disk and in a folder that refuses writing, and checks that the log
// names the file and the cause before the closing line.
TEST(SaveSingleFileTest, AFailedSaveTellsItsCause)
{
    TempDir dir;
    const auto full = dir / "full";
    const auto locked = dir / "locked";
    const SmallDisk disk(full);
    const ReadOnlyFolder readOnly(locked);
    const struct Row {
        const char* what;
        std::filesystem::path file;
        QString cause;  // %1 is the file's path
        // False when the folder cannot really be made read-only, as for root, whom permission bits
        // do not stop; the row is then skipped.
        bool possible;
    } rows[] = {
        {"disk full", full / "book.wav", "写入 %1 时磁盘已满。", true},
        {"read-only folder", locked / "book.wav", "拒绝访问 %1。", readOnly.IsReadOnly()},
    };
    // 22,050 samples of two bytes take 44,100 bytes for each second, so a text of this length
    // outgrows the small disk.
    const std::u16string text = Repeat(u"滚滚长江东逝水，浪花淘尽英雄。", 600);
    for (const Row& row : rows) {
        if (!row.possible)
            continue;
        WithSaveDialog(text, "22kHz 16 Bit Mono", [&](CVelmoraDlg&, CSaveAudioDlg& save) {
            Control<QCheckBox>(save, IDC_NO_SPLIT)->setChecked(true);
            ASSERT_TRUE(Save(save, ChooseFile(Q(row.file))).finished);
            const auto lines = LogLines(save);
            ASSERT_GE(lines.size(), 3u);
            const std::vector<std::u16string> tail(lines.end() - 3, lines.end());
            // The cause is copied before the path goes in, because replace() changes the string in
            // place and the row is const.
            const std::vector<std::u16string> expected = {
                u"保存时出现错误", QString(row.cause).replace("%1", Q(row.file)).toStdU16String(), u"保存工作已经结束！"};
            EXPECT_EQ(tail, expected) << row.what;
        });
    }
}

// Changes the dictionary files between saves in one dialog and checks three things: the new
// contents apply at the next save or preview, a bad line is reported once, and the book's own file
// stops counting when its text is cleared.
TEST(SaveDialogTest, TheUsersDictionariesAreReadAgainBeforeEachSaveAndPreview)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "config/tembrix");
    // Set before the main dialog exists, so the settings folder is the temporary one and the
    // dictionaries of whoever runs the test play no part.
    const ScopedEnvironment config("XDG_CONFIG_HOME", (dir / "config").string());
    const auto global = dir / "config/tembrix/读音词典.txt";
    const auto book = dir / "乐天传.txt";
    // The book's own dictionary lies beside it and has its name with ".读音" before the extension.
    const auto own = dir / "乐天传.读音.txt";
    WriteBytes(global, "NASA = 美国航天局\n");
    WriteBytes(book, "乐天来了。");
    WriteBytes(own, "乐天 le4 tian1\n");
    // Builds the log line for a dictionary in use. The number is that of usable entries, so a
    // skipped line is not in it.
    auto inUse = [](const std::filesystem::path& file, int entries) {
        return u"使用读音词典：" + std::u16string(Q(file).toStdU16String()) + u"（" +
               QString::number(entries).toStdU16String() + u" 条）";
    };
    // Uses EXPECT and not ASSERT, because ASSERT leaves with a bare return and this lambda has to
    // return the boxes.
    auto saveTo = [&](CSaveAudioDlg& save, const char* name) {
        Control<QCheckBox>(save, IDC_NO_SPLIT)->setChecked(true);
        SaveRun run;
        const auto boxes = CollectMessageBoxes([&] { run = Save(save, ChooseFile(Q(dir / name))); });
        EXPECT_TRUE(run.finished) << name;
        return boxes;
    };

    CVelmoraDlg main;
    RunModal(main, [&] {
        ASSERT_TRUE(AnswerFileDialog(ChooseFile(Q(book)), [&] { Control<QPushButton>(main, IDC_OPEN_TXT)->click(); }));
        CSaveAudioDlg save;
        RunModal(save, [&] {
            EXPECT_TRUE(saveTo(save, "a.wav").empty());
            std::vector<std::u16string> lines = LogLines(save);
            ASSERT_GE(lines.size(), 3u);
            // The dictionary for every book comes first and the book's own second, both ahead of
            // the usual first line.
            EXPECT_EQ(lines[0], inUse(global, 1));
            EXPECT_EQ(lines[1], inUse(own, 1));
            EXPECT_EQ(lines[2], u"音频文件将保存到:");

            // A name fixed in the book's file is read right at the next save;
            // a bad line is told once and the rest applies.
            WriteBytes(own, "乐天 yue4 tian1\n重楼 zhong4 lou2\n乐 yue9\n");
            const auto boxes = saveTo(save, "b.wav");
            // Of the three lines now in the file the third has tone 9, so one line is reported and
            // two entries stay in use.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "读音词典 " + Q(own) +
                                         " 中有 1 行无法使用，已跳过；其余词条照常使用：\n"
                                         "第 3 行：“yue9”的声调不对：声调写 1 到 5（5 是轻声）。");
            EXPECT_EQ(LogLines(save)[1], inUse(own, 2));
            // The bad line is still in the file, but it has not changed since it was reported, so
            // this save shows no box.
            EXPECT_TRUE(saveTo(save, "c.wav").empty());
        });

        // Cleared, the text is no longer the book's: only the file for every
        // book applies, to the preview as to a save.
        Control<QPushButton>(main, IDC_CLEAR)->click();
        Control<QPlainTextEdit>(main, IDC_TEXT)->setPlainText("乐天");
        WriteBytes(global, "NASA = 美国航天局\nNASA nasa\n");
        // The second line added to the general dictionary is bad, and the preview, not a save, is
        // the first to read it and has to report it.
        const auto boxes = CollectMessageBoxes([&] { Control<QPushButton>(main, IDC_PREVIEW)->click(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith("读音词典 " + Q(global) + " 中有 1 行无法使用")) << boxes[0].text.toStdString();
        // Speaking nothing with the purge flag drops what is left of the preview, so the voice is
        // free for the save that follows.
        main.m_cpVoice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
        CSaveAudioDlg again;
        RunModal(again, [&] {
            // The preview has already reported the bad line, so this save, from a new dialog,
            // keeps quiet about it.
            EXPECT_TRUE(saveTo(again, "d.wav").empty());
            const std::vector<std::u16string> lines = LogLines(again);
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[0], inUse(global, 1));
            // The usual first line follows straight after the general dictionary, so the book's
            // own is no longer in use.
            EXPECT_EQ(lines[1], u"音频文件将保存到:");
        });
    });
}
