// Natural voices in the window: a tiny voice of two speakers the user added
// is listed a speaker an entry among the others, sorted as the list sorts,
// with Mandarin still chosen at start; chosen, it previews through the
// worker processes; a broken folder beside it is told once, as the window
// opens, with its reason. The voices are found once a process, as the first
// window opens: the user's data folder is set before it.

#include "app/VelmoraDlg.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/Environment.h"
#include "support/SoundServer.h"
#include "support/TinyVoices.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

using namespace testsupport;

TEST(NaturalVoicesWindowTest, AddedVoicesAreListedPreviewedAndTheBrokenOneIsToldOnce)
{
    TempDir user;
    const std::filesystem::path voices = user / "data" / "tembrix" / "voices";
    ASSERT_EQ(MakeTinyVits(voices / "tiny", {"--speakers", "2"}), "");
    std::ofstream(voices / "tiny" / "tembrix-voice.txt") << "name=小小\nspeaker.1=乙\n";
    ASSERT_EQ(MakeTinyVits(voices / "broken"), "");
    WriteBytes(voices / "broken" / "model.onnx", "not a model at all");
    const ScopedEnvironment data("XDG_DATA_HOME", (user / "data").string());
    const ScopedEnvironment cache("XDG_CACHE_HOME", (user / "cache").string());
    OwnSoundServer sound;
    ASSERT_TRUE(sound.IsRunning());

    for (int window = 0; window < 2; ++window) {
        CVelmoraDlg dlg;
        RunModal(dlg, [&] {
            // Told once, over the first window; not again.
            const auto boxes = WaitForMessageBoxes(1, window == 0 ? 20000 : 1000);
            if (window == 1) {
                EXPECT_TRUE(boxes.empty());
                return;
            }
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString((voices / "broken").string()) + "：检查时出错"))
                << boxes[0].text.toStdString();
            EXPECT_FALSE(boxes[0].text.contains("tiny")) << boxes[0].text.toStdString();

            auto* list = Control<QComboBox>(dlg, IDC_VOICE);
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            EXPECT_TRUE(items.contains("小小（说话人 0）"));
            EXPECT_TRUE(items.contains("小小（乙）"));
            QCollator collator{QLocale()};
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                                       [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; }));
            EXPECT_EQ(list->currentText(), "中文（普通话）");

            // Speaker 1's levels are past half the full scale: what plays is its own.
            const int second = list->findText("小小（乙）");
            EXPECT_TRUE(CollectMessageBoxes([&] {
                            list->setCurrentIndex(second);
                            emit list->activated(second);
                        }).empty());
            MonitorRecorder recorder;
            ASSERT_TRUE(recorder.IsRecording());
            Control<QPlainTextEdit>(dlg, IDC_TEXT)->setPlainText("银行行长说，第2章很重要。");
            Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT)->setText("20");
            EXPECT_TRUE(CollectMessageBoxes([&] { Control<QPushButton>(dlg, IDC_PREVIEW)->click(); }).empty());
            ASSERT_EQ(dlg.m_cpVoice->WaitUntilDone(INFINITE), S_OK);
            EXPECT_GT(Peak(recorder.Stop()), 0.45);
        });
    }
}
