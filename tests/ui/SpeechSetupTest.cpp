// The speech side of the main dialog: lists, sliders, and the handlers that
// follow the user's choices, on the real service and with doubles for faults.

#include "app/VelmoraDlg.h"
#include "engine/AudioFormat.h"
#include "speech/service/FormatTable.h"
#include "support/Audio.h"
#include "support/SoundServer.h"
#include "support/SpeechDoubles.h"
#include "ui/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// The strings come back in display order, so position i in the result is also index i in the combo
// box.
QStringList Items(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Only neighbours are compared, and only a strictly greater left item fails, so equal names pass,
// as do lists with no item or just one. The order follows the default locale of the running test
// and ignores case.
bool SortedAsTheListSorts(const QStringList& items)
{
    // The braces matter: with parentheses around QLocale() this line would declare a function
    // instead of a collator.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (int i = 1; i < items.size(); ++i)
        if (collator.compare(items[i - 1], items[i]) > 0)
            return false;
    return true;
}

// Chooses an item as the user does, with the notification that follows.
std::vector<MessageBoxSeen> Choose(QComboBox* combo, int index)
{
    return CollectMessageBoxes([&] {
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is emitted by hand. The index is set first so that a handler reading the
        // combo box finds the new choice. Choosing the current index again still emits activated.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    });
}

std::u16string TokenName(ISpObjectToken* token)
{
    LPWSTR name = nullptr;
    token->GetStringValue(u"804", &name);
    std::u16string text = name ? name : u"";
    // The text has been copied by now, so the buffer from GetStringValue can go. If no value was
    // returned, name is still null, which CoTaskMemFree accepts, and the result is an empty
    // string.
    CoTaskMemFree(name);
    return text;
}

// The sample specs of the sound server's playing streams, as pactl shows
// them ("s16le 1ch 22050Hz").
std::vector<std::string> PlayingSampleSpecs()
{
    std::vector<std::string> specs;
    FILE* pipe = popen("pactl list sink-inputs short 2>/dev/null", "r");
    if (!pipe)
        return specs;
    char line[256] = {};
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        const size_t driver = text.find("protocol-native.c");
        if (driver == std::string::npos)
            continue;
        // The driver name has 17 characters and the 18th is the separator after it, so what
        // remains is the spec and its line end, for example "s16le 1ch 22050Hz" plus a newline
        // that the loop below strips.
        std::string spec = text.substr(driver + 18);
        while (!spec.empty() && (spec.back() == '\n' || spec.back() == '\r'))
            spec.pop_back();
        specs.push_back(spec);
    }
    pclose(pipe);
    return specs;
}

// `expected` once a stream of that spec plays, waiting up to two seconds;
// else the specs that play then. The stream of the format before may still
// be listed for a moment after it was closed, as the server removes it on
// its own time.
std::string PlayingSampleSpec(const std::string& expected)
{
    std::vector<std::string> specs;
    // 40 attempts with a pause of 50 ms give the two seconds; the time pactl itself takes comes on
    // top.
    for (int attempt = 0; attempt < 40; ++attempt) {
        specs = PlayingSampleSpecs();
        if (std::find(specs.begin(), specs.end(), expected) != specs.end())
            return expected;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reached only when the expected spec never showed up. The joined specs of the last attempt
    // then appear in the caller's failed comparison, and an empty string means that nothing was
    // playing.
    std::string seen;
    for (const std::string& spec : specs)
        seen += (seen.empty() ? "" : ", ") + spec;
    return seen;
}

}  // namespace

TEST(SpeechSetupTest, StartsWithFormatsVoicesAndSliders)
{
    CVelmoraDlg dlg;
    // An ASSERT inside this lambda returns from the lambda only, not from the test body, so code
    // placed after RunModal would still run.
    RunModal(dlg, [&] {
        auto* formats = Control<QComboBox>(dlg, IDC_FORMAT);
        const QStringList formatItems = Items(formats);
        ASSERT_EQ(formatItems.size(), kFormatCount);
        EXPECT_TRUE(SortedAsTheListSorts(formatItems));
        // The collator compares digits as characters, not as numbers: "11kHz 16 Bit" comes before
        // "11kHz 8 Bit", and "8kHz" comes after "22kHz".
        EXPECT_EQ(formatItems.first(), "11kHz 16 Bit Mono");
        EXPECT_EQ(formatItems.last(), "8kHz 8 Bit Stereo");
        for (int i = 0; i < formats->count(); ++i) {
            const std::u16string text = formats->itemText(i).toStdU16String();
            // The list is sorted, so a row number says nothing about the position in the format
            // table. The entry is looked up by name, and the row's item data must be the code of
            // that same entry.
            int entry = 0;
            while (entry < kFormatCount && text != g_FormatNames[entry])
                ++entry;
            // entry equals kFormatCount when no name matched; stopping here keeps that value from
            // being used as an index into g_FormatCodes below.
            ASSERT_LT(entry, kFormatCount);
            EXPECT_EQ(dlg.SendDlgItemMessage(IDC_FORMAT, CB_GETITEMDATA, static_cast<WPARAM>(i)), g_FormatCodes[entry]);
        }
        EXPECT_EQ(formats->currentText(), "22kHz 16 Bit Mono");

        auto* voices = Control<QComboBox>(dlg, IDC_VOICE);
        const QStringList voiceItems = Items(voices);
        EXPECT_GT(voiceItems.size(), 20);
        EXPECT_TRUE(SortedAsTheListSorts(voiceItems));
        EXPECT_EQ(voices->currentText(), "中文（普通话）");
        CComPtr<ISpObjectToken> inUse;
        ASSERT_EQ(dlg.m_cpVoice->GetVoice(&inUse), S_OK);
        // The item data carries the token's address as an integer, hence the cast back. This raw
        // pointer takes no reference of its own, unlike inUse, which releases its reference when
        // the lambda ends.
        const auto listed = reinterpret_cast<ISpObjectToken*>(
            dlg.SendDlgItemMessage(IDC_VOICE, CB_GETITEMDATA, static_cast<WPARAM>(voices->currentIndex())));
        EXPECT_EQ(static_cast<ISpObjectToken*>(inUse), listed) << "the voice speaks with the listed token itself";

        auto* rate = Control<QSlider>(dlg, IDC_RATE);
        auto* volume = Control<QSlider>(dlg, IDC_VOLUME);
        EXPECT_EQ(rate->minimum(), -10);
        EXPECT_EQ(rate->maximum(), 10);
        EXPECT_EQ(rate->pageStep(), 5);
        EXPECT_EQ(rate->value(), 0);
        EXPECT_EQ(volume->minimum(), 0);
        EXPECT_EQ(volume->maximum(), 100);
        EXPECT_EQ(volume->pageStep(), 10);
        EXPECT_EQ(volume->value(), 100);
        EXPECT_TRUE(dlg.m_cpOutAudio);
    });
}

TEST(SpeechSetupTest, EachFormatPlaysAtItsOwnRateAndChannels)
{
    // The server's only playing stream is this test's.
    OwnSoundServer sound;
    // Without a running server no stream would be listed, and each format would wait its full two
    // seconds before failing.
    ASSERT_TRUE(sound.IsRunning());
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        auto* formats = Control<QComboBox>(dlg, IDC_FORMAT);
        Control<QPlainTextEdit>(dlg, IDC_TEXT)->setPlainText("你好，世界。今天天气很好。");
        for (int i = 0; i < formats->count(); ++i) {
            const QString name = formats->itemText(i);
            EXPECT_TRUE(Choose(formats, i).empty()) << name.toStdString();
            // The format the command line takes by the same name.
            const std::optional<engine::AudioFormat> format = engine::OfferedFormatNamed(name.toStdString());
            ASSERT_TRUE(format) << name.toStdString();
            // 16 bits, 1 channel and a rate of 22050 give "s16le 1ch 22050Hz"; 8 bits, 2 channels
            // and 8000 give "u8 2ch 8000Hz".
            const std::string expected = std::string(format->bits == 8 ? "u8 " : "s16le ") +
                                         std::to_string(format->channels) + "ch " + std::to_string(format->rate) + "Hz";
            EXPECT_TRUE(CollectMessageBoxes([&] { Control<QPushButton>(dlg, IDC_PREVIEW)->click(); }).empty());
            EXPECT_EQ(PlayingSampleSpec(expected), expected) << name.toStdString();
            // The purge drops what is left of the preview, and the wait returns once the voice is
            // idle, so the next format starts with nothing being spoken. Without the purge the
            // wait would last until the whole text had been spoken.
            dlg.m_cpVoice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
            dlg.m_cpVoice->WaitUntilDone(INFINITE);
        }
    });
}

TEST(SpeechSetupTest, ChangingTheVoiceStopsThePreviewAndTheSameVoiceDoesNothing)
{
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        auto* voices = Control<QComboBox>(dlg, IDC_VOICE);
        // The long text and the high preview count keep the speech from ending by itself during
        // the short waits below, so a finished voice can only mean that the preview was stopped.
        QString longText;
        for (int i = 0; i < 50; ++i)
            longText += "滚滚长江东逝水，浪花淘尽英雄。";
        Control<QPlainTextEdit>(dlg, IDC_TEXT)->setPlainText(longText);
        Control<QLineEdit>(dlg, IDC_PREVIEW_COUNT)->setText("9999");
        Control<QPushButton>(dlg, IDC_PREVIEW)->click();

        EXPECT_TRUE(Choose(voices, voices->currentIndex()).empty());
        // WaitUntilDone returns S_FALSE when the time runs out while the voice still speaks, and
        // S_OK when it has finished.
        EXPECT_EQ(dlg.m_cpVoice->WaitUntilDone(300), S_FALSE) << "the preview goes on";

        const int cantonese = voices->findText("中文（粤语）");
        // findText returns -1 when no item matches, and that must not reach Choose as an index.
        ASSERT_GE(cantonese, 0);
        EXPECT_TRUE(Choose(voices, cantonese).empty());
        EXPECT_EQ(dlg.m_cpVoice->WaitUntilDone(300), S_OK) << "the preview stopped";
        CComPtr<ISpObjectToken> inUse;
        ASSERT_EQ(dlg.m_cpVoice->GetVoice(&inUse), S_OK);
        EXPECT_EQ(TokenName(inUse), u"中文（粤语）");
    });
}

TEST(SpeechSetupTest, SlidersSetTheVoiceOnEveryMove)
{
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        auto* rate = Control<QSlider>(dlg, IDC_RATE);
        auto* volume = Control<QSlider>(dlg, IDC_VOLUME);
        LONG voiceRate = 0;
        USHORT voiceVolume = 0;

        // One page step moves the rate from 0 to 5, and the one below moves the volume from 100 to
        // 90.
        rate->triggerAction(QAbstractSlider::SliderPageStepAdd);
        dlg.m_cpVoice->GetRate(&voiceRate);
        EXPECT_EQ(voiceRate, 5);
        volume->triggerAction(QAbstractSlider::SliderPageStepSub);
        dlg.m_cpVoice->GetVolume(&voiceVolume);
        EXPECT_EQ(voiceVolume, 90);

        // Dragging: each position of the thumb reaches the voice.
        rate->setSliderDown(true);
        // The voice is read after each move while the slider is still held down, so a handler that
        // waited for the release would fail here. The last position is the lower end of the range.
        for (int position : {4, 2, -3, -10}) {
            rate->setSliderPosition(position);
            dlg.m_cpVoice->GetRate(&voiceRate);
            EXPECT_EQ(voiceRate, position);
        }
        rate->setSliderDown(false);
        volume->triggerAction(QAbstractSlider::SliderToMinimum);
        dlg.m_cpVoice->GetVolume(&voiceVolume);
        EXPECT_EQ(voiceVolume, 0);
    });
}

TEST(SpeechSetupTest, ServiceFaultsAtStart)
{
    const std::vector<std::u16string> ids = RealVoiceIds();
    ASSERT_GE(ids.size(), 2u);
    auto undescribable = [] {
        CComPtr<ISpObjectToken> token;
        // Attach takes over the reference that comes with the new object and adds none, so the
        // smart pointer's release balances it.
        token.Attach(new FakeToken(E_FAIL, u"", {}, E_FAIL));
        return token;
    };

    const struct Row {
        const char* what;
        CategoryPlan voices;
        bool starts;
        // Compared only for rows that start; in the others the 0 is a filler. The last two rows
        // differ in where the undescribable voice stands: at the end of the list it stops the
        // start, while earlier it is left out and the other voice is still listed.
        int listed;
    } rows[] = {
        {"no voices", {S_OK, true, {}}, true, 0},
        {"the voice category cannot be bound", {SPERR_NOT_FOUND, false, {}}, false, 0},
        {"the last voice cannot be described", {S_OK, true, {RealToken(ids[0]), undescribable()}}, false, 0},
        {"an earlier voice cannot be described", {S_OK, true, {undescribable(), RealToken(ids[1])}}, true, 1},
    };
    for (const Row& row : rows) {
        // Each row gets fresh doubles, declared before the dialog so that they are set up when it
        // is built and outlive it.
        SpeechDoubles doubles;
        doubles.categories[SPCAT_VOICES] = row.voices;
        CVelmoraDlg dlg;
        // -1 and false are values that a dialog which started cannot leave behind, so they show
        // when the lambda did not get as far as setting them.
        int listed = -1;
        bool shown = false;
        // The collector encloses the whole modal run, because the message of a failed start comes
        // before the inner lambda has its turn.
        const auto boxes = CollectMessageBoxes([&] {
            RunModal(dlg, [&] {
                // A failed start shows its message before the window appears.
                shown = DialogWidget(dlg) && DialogWidget(dlg)->isVisible();
                listed = Control<QComboBox>(dlg, IDC_VOICE)->count();
            });
        });
        EXPECT_EQ(shown, row.starts) << row.what;
        if (row.starts) {
            EXPECT_TRUE(boxes.empty()) << row.what;
            EXPECT_EQ(listed, row.listed) << row.what;
        } else {
            // The count is asserted first because the next line reads boxes[0].
            ASSERT_EQ(boxes.size(), 1u) << row.what;
            EXPECT_EQ(boxes[0].text, "Error initializing speech objects. Shutting down.") << row.what;
        }
    }
}

TEST(SpeechSetupTest, WithoutADefaultAudioOutputEveryFormatIsRefused)
{
    SpeechDoubles doubles;
    doubles.categories[SPCAT_AUDIOOUT].setIdResult = SPERR_NOT_FOUND;
    CVelmoraDlg dlg;
    bool shown = false;
    RunModal(dlg, [&] {
        // Proves that the lambda ran; if the dialog had not started, none of the checks in here
        // would have been made and the test would pass unnoticed.
        shown = true;
        EXPECT_FALSE(dlg.m_cpOutAudio);
        auto* formats = Control<QComboBox>(dlg, IDC_FORMAT);
        // Three positions stand for the whole list, which must therefore hold at least 36 items.
        for (int i : {0, 17, 35}) {
            const auto boxes = Choose(formats, i);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "不支持的格式");
        }
    });
    EXPECT_TRUE(shown);
}

TEST(SpeechSetupTest, AFailingSliderSettingIsReported)
{
    SpeechDoubles doubles;
    doubles.replaceVoice = true;
    doubles.voice.setVolumeResult = E_FAIL;
    CVelmoraDlg dlg;
    RunModal(dlg, [&] {
        auto* volume = Control<QSlider>(dlg, IDC_VOLUME);
        // The step from 100 to 90 moves the slider first, and the voice then refuses the new
        // volume; the slider is not put back.
        const auto boxes = CollectMessageBoxes([&] { volume->triggerAction(QAbstractSlider::SliderPageStepSub); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "设置音量或语速失败");
        EXPECT_EQ(volume->value(), 90) << "the slider keeps its new place";
        // The rate still works.
        EXPECT_TRUE(CollectMessageBoxes([&] {
                        // Setting the volume still fails at this point, so a handler that set both
                        // values on every move would show a message here too.
                        Control<QSlider>(dlg, IDC_RATE)->triggerAction(QAbstractSlider::SliderPageStepAdd);
                    }).empty());
    });
}
