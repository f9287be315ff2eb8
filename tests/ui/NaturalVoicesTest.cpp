// Natural voices in the window: a tiny voice of each family the user added
// (one of two speakers) is listed a speaker an entry among the others,
// sorted as the list sorts, with Mandarin still chosen at start; chosen,
// each previews through the worker processes; a broken folder beside them
// is checked as the window starts and told once, with its reason. The
// voices are found once a process, as the first window opens: the user's
// data and cache folders are set before it.

#include "app/VelmoraDlg.h"
#include "engine/neural/VoiceCheckCache.h"
#include "engine/synthesis/SynthesisWorkers.h"
#include "engine/voice/NaturalVoices.h"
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
    for (const std::string& family : kTinyFamilies)
        ASSERT_EQ(MakeTinyVoiceOfFamily(family, voices), "") << family;
    std::ofstream(voices / "vits" / "tembrix-voice.txt") << "name=小小\nspeaker.1=乙\n";
    ASSERT_EQ(MakeTinyVits(voices / "broken"), "");
    WriteBytes(voices / "broken" / "model.onnx", "not a model at all");
    const ScopedEnvironment data("XDG_DATA_HOME", (user / "data").string());
    const ScopedEnvironment cache("XDG_CACHE_HOME", (user / "cache").string());
    // The good voices were checked before, as tembrix-cli voices --check
    // keeps their checks: the window lists them at once, and checks only
    // the broken one as it starts.
    {
        std::vector<engine::neural::VoiceFolder> good;
        for (const std::string& family : kTinyFamilies)
            good.push_back(engine::neural::ExamineVoiceFolder((voices / family).string()));
        engine::neural::VoiceCheckCache checks;
        engine::NaturalVoiceSearch search;
        search.bound.reset();
        const engine::NaturalVoiceList checked =
            engine::FindNaturalVoices(good, checks, engine::SynthesisWorkerProgram(), search);
        ASSERT_EQ(checked.voices.size(), 4u);
        int error = 0;
        ASSERT_TRUE(checks.Write(engine::neural::VoiceCheckCachePath(), error)) << error;
    }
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
            for (const std::string& family : kTinyFamilies)
                EXPECT_FALSE(boxes[0].text.contains(QString::fromStdString((voices / family).string())))
                    << boxes[0].text.toStdString();

            auto* list = Control<QComboBox>(dlg, IDC_VOICE);
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            for (const char* name : {"小小（说话人 0）", "小小（乙）", "中文（matcha）", "中文（kokoro）"})
                EXPECT_TRUE(items.contains(name)) << name;
            QCollator collator{QLocale()};
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                                       [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; }));
            EXPECT_EQ(list->currentText(), "中文（普通话）");

            // Each voice, chosen, previews; speaker 1's levels are past half
            // the full scale, so what plays is its own.
            const std::pair<const char*, double> previews[] = {
                {"小小（乙）", 0.45}, {"中文（matcha）", 0.001}, {"中文（kokoro）", 0.001}};
            for (const auto& [name, peak] : previews) {
                const int index = list->findText(name);
                ASSERT_GE(index, 0) << name;
                EXPECT_TRUE(CollectMessageBoxes([&] {
                                list->setCurrentIndex(index);
                                emit list->activated(index);
                            }).empty());
                MonitorRecorder recorder;
                ASSERT_TRUE(recorder.IsRecording());
                Control<QPlainTextEdit>(dlg, IDC_TEXT)->setPlainText("银行行长说，第2章很重要。");
                Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT)->setText("20");
                EXPECT_TRUE(CollectMessageBoxes([&] { Control<QPushButton>(dlg, IDC_PREVIEW)->click(); }).empty());
                ASSERT_EQ(dlg.m_cpVoice->WaitUntilDone(INFINITE), S_OK) << name;
                EXPECT_GT(Peak(recorder.Stop()), peak) << name;
            }
        });
    }
}
