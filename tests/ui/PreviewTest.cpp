/*
 * Presses the preview button of the real dialog and checks which text was taken, whether sound
 * came out, or which message says why not. Preview fills in the text and the count, clicks, and
 * returns the message boxes, so an empty list means no complaint. Where sound matters, the output
 * is recorded until the voice is done. Failures are staged through environment variables set
 * before the dialog is built, pointing to a missing or frozen sound server, a bad dictionary or
 * empty speech data.
 */
#include "app/VelmoraDlg.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/SoundServer.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QPushButton>


using namespace testsupport;

namespace {

// Types the text and count, presses "试听" and returns the message boxes shown.
std::vector<MessageBoxSeen> Preview(CVelmoraDlg& dlg, const QString& text, const QString& count)
{
    Control<QPlainTextEdit>(dlg, IDC_TEXT)->setPlainText(text);
    Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT)->setText(count);
    return CollectMessageBoxes([&] { Control<QPushButton>(dlg, IDC_PREVIEW)->click(); });
}

}  // namespace

TEST(PreviewTest, SpeaksTheFirstCharactersOnTheAudioDevice)
{
    // Declared before the dialog and so destroyed after it, which gives the voice a server for the
    // dialog's whole life.
    OwnSoundServer sound;
    ASSERT_TRUE(sound.IsRunning());
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        // Recording starts before the click, or the beginning of the speech could be missed.
        MonitorRecorder recorder;
        ASSERT_TRUE(recorder.IsRecording()) << "no test sound server (PULSE_SERVER)";
        EXPECT_TRUE(Preview(dlg, "你好，世界", "20").empty());
        EXPECT_EQ(dlg.m_strPreview.Str(), u"你好，世界");
        // The preview returns while the voice may still be speaking; stopping the recorder earlier
        // could catch silence.
        ASSERT_EQ(dlg.m_cpVoice->WaitUntilDone(INFINITE), S_OK);
        EXPECT_GT(Peak(recorder.Stop()), 0.05);
    });
}

TEST(PreviewTest, CountsCutTheTextInUtf16Units)
{
    // Counts of zero or less take nothing, and a count past the end takes the whole text: 999
    // against five units gives all five.
    const struct Row {
        const char* count;
        const char16_t* text;
        const char16_t* spoken;
    } rows[] = {
        {"0", u"你好，世界", u""},
        {"-3", u"你好，世界", u""},
        {"2", u"你好，世界", u"你好"},
        {"999", u"你好，世界", u"你好，世界"},
        {"3", u"ab\ncd", u"ab\r"},          // a line break is CR LF: two units
        {"1", u"\U00020000文", u"\xD840"},   // half a surrogate pair
        {"20", u"", u""},
        {"6", u"2024年3月5日", u"2024年3"},  // the user's characters, not the words they are read as
    };
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        // One dialog serves all rows, so each press may come while the previous row is still being
        // spoken.
        for (const Row& row : rows) {
            const QString text = QString::fromUtf16(row.text);
            EXPECT_TRUE(Preview(dlg, text, row.count).empty()) << row.count;
            EXPECT_EQ(dlg.m_strPreview.Str(), std::u16string(row.spoken)) << row.count;
        }
        // With no text and the purge flag, Speak just drops what is still being spoken or queued.
        dlg.m_cpVoice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
    });
}

TEST(PreviewTest, CountThatIsNotANumberSpeaksNothing)
{
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        // A planted value tells "left alone" from "cleared".
        dlg.m_strPreview = u"前一次";
        const auto boxes = Preview(dlg, "你好", "abc");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "请输入一个整数。");
        EXPECT_EQ(dlg.m_strPreview.Str(), u"前一次");
    });
}

TEST(PreviewTest, WithoutASoundServerThePreviewReportsIt)
{
    const ScopedEnvironment pulse("PULSE_SERVER", "unix:/nonexistent/tembrix-no-server");
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        const auto boxes = Preview(dlg, "你好，世界", "20");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "试听时发生错误，这是由于字数过多，或者当前选择的语音不可用，请做相应更改后再试");
        EXPECT_EQ(boxes[0].title, "Tembrix");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    });
}

TEST(PreviewTest, ASoundServerThatDoesNotAnswerFailsThePreviewSoon)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.IsRunning());
    const ScopedEnvironment pulse("PULSE_SERVER", server.Address());
    // Built while the server still answers, so the freeze hits the preview and not the start of
    // the voice.
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        // The voice is up; now its server hangs.
        server.Freeze();
        QElapsedTimer clock;
        clock.start();
        const auto boxes = Preview(dlg, "你好，世界", "20");
        // Any limit between the two timeouts tells them apart; 15 s leaves a slow machine ample
        // room.
        const qint64 waited = clock.elapsed();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "试听时发生错误，这是由于字数过多，或者当前选择的语音不可用，请做相应更改后再试");
        // libpulse gives up on its own after 30 s; the preview gives up after 2.
        EXPECT_LT(waited, 15000);
    });
}

TEST(PreviewTest, AMissingOrDamagedReadingDictionaryIsReportedOnceAndMandarinStillSpeaks)
{
    TempDir dir;
    WriteBytes(dir / "damaged.bin", std::string(4096, 'x'));
    const struct Row {
        const char* file;
        QString message;
    } rows[] = {
        {"missing.bin", "找不到普通话读音词典 "},
        {"damaged.bin", "普通话读音词典 "},
    };
    OwnSoundServer sound;
    ASSERT_TRUE(sound.IsRunning());
    for (const Row& row : rows) {
        const ScopedEnvironment dictionary("TEMBRIX_READING_DICTIONARY", (dir / row.file).string());
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            // Told once the window is up.
            const auto boxes = WaitForMessageBoxes(1);
            ASSERT_EQ(boxes.size(), 1u) << row.file;
            // The missing file's message contains the damaged file's opening words further in, so
            // only a match at the start tells the two apart.
            EXPECT_TRUE(boxes[0].text.startsWith(row.message + QString::fromStdString((dir / row.file).string())))
                << boxes[0].text.toStdString();
            EXPECT_TRUE(boxes[0].text.contains("语音引擎自带的读法"));
            // Mandarin still speaks, with the voice's own reading; nothing more is said.
            MonitorRecorder recorder;
            ASSERT_TRUE(recorder.IsRecording());
            EXPECT_TRUE(Preview(dlg, "你好，2024年", "20").empty());
            ASSERT_EQ(dlg.m_cpVoice->WaitUntilDone(INFINITE), S_OK);
            EXPECT_GT(Peak(recorder.Stop()), 0.05);
        });
    }
}

TEST(PreviewTest, WithoutSpeechDataTheProgramSaysSoAndCloses)
{
    TempDir empty;
    // The directory exists but holds no files, so the engine has a place to look and nothing to
    // load.
    std::filesystem::create_directory(empty / "espeak-ng-data");
    const ScopedEnvironment data("ESPEAK_DATA_PATH", empty.path().string());
    CVelmoraDlg dlg;
    // Starts at 0, which differs from IDCANCEL, so the check below needs DoModal to have returned
    // that value.
    INT_PTR result = 0;
    // Calls DoModal directly, since the dialog closes by itself and there is no window to act on.
    const auto boxes = CollectMessageBoxes([&] { result = dlg.DoModal(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error initializing speech objects. Shutting down.");
    EXPECT_EQ(boxes[0].title, "Tembrix");
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(dlg.m_cpVoice);
    EXPECT_EQ(g_pMainDlg, &dlg);
}
