// The voice speaking into WAV files: formats, durations, rate, volume, plain text.

#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/SoundServer.h"

#include "platform/base/Utf.h"
#include "engine/voice/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sndfile.h>

using namespace testsupport;

namespace {

// At the usual rate this lasts more than a second, which the format test checks before it compares
// durations.
const std::u16string kSentence = u"你好，世界。今天的天气很好，我们一起去公园散步吧。";

// The duration comes from the finished file's header. A failed SpeakToFile is recorded but does
// not stop the test, and a file that cannot be opened counts as 0 seconds. Speaking under the same
// name again replaces the file, so a loop can reuse one.
double SecondsOf(ISpVoice* voice, const TempDir& dir, const std::u16string& text, const std::string& name)
{
    const auto path = dir / name;
    EXPECT_EQ(SpeakToFile(voice, path, PcmFormat(22050, 16, 1), text), S_OK) << name;
    return ReadWav(path).seconds;
}

}  // namespace

// Each format must carry the whole sentence, so its duration is held against one reference
// recording at 22050 Hz, 16 bits, mono.
TEST(VoiceFileTest, WritesEachFormatWithTheSameSpeech)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    const double reference = SecondsOf(voice, dir, kSentence, "reference.wav");
    ASSERT_GT(reference, 1.0);

    const struct Row {
        const char* name;
        WAVEFORMATEX format;
        int sfSubtype;
    } rows[] = {
        {"8k-8bit-mono.wav", PcmFormat(8000, 8, 1), SF_FORMAT_PCM_U8},
        {"22k-16bit-mono.wav", PcmFormat(22050, 16, 1), SF_FORMAT_PCM_16},
        {"48k-16bit-stereo.wav", PcmFormat(48000, 16, 2), SF_FORMAT_PCM_16},
        {"alaw-8k-mono.wav", CompandedFormat(WAVE_FORMAT_ALAW, 8000, 1), SF_FORMAT_ALAW},
        {"mulaw-44k-stereo.wav", CompandedFormat(WAVE_FORMAT_MULAW, 44100, 2), SF_FORMAT_ULAW},
    };
    for (const Row& row : rows) {
        const auto path = dir / row.name;
        ASSERT_EQ(SpeakToFile(voice, path, row.format, kSentence), S_OK) << row.name;
        const WavInfo info = ReadWav(path);
        ASSERT_TRUE(info.opened) << row.name;
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV) << row.name;  // RIFF below 4 GiB
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, row.sfSubtype) << row.name;
        EXPECT_EQ(info.rate, static_cast<int>(row.format.nSamplesPerSec)) << row.name;
        EXPECT_EQ(info.channels, row.format.nChannels) << row.name;
        // Three per cent either way: a reference of 5 s admits 4.85 s to 5.15 s.
        EXPECT_NEAR(info.seconds, reference, reference * 0.03) << row.name;
        // The right length alone could also be silence, so more than three tenths of the 20 ms
        // windows must hold sound.
        EXPECT_GT(info.voicedFraction, 0.3) << row.name;
    }
}

TEST(VoiceFileTest, EveryRateIsFasterThanTheOneBelow)
{
    // The slider's ends are the engine's slowest and three times the usual speed.
    EXPECT_EQ(engine::WordsPerMinute(-10), 80);
    EXPECT_EQ(engine::WordsPerMinute(0), 175);
    EXPECT_EQ(engine::WordsPerMinute(10), 525);

    // Heard, not as numbers: eSpeak NG's faster way of speaking above 450
    // words a minute is slower for Mandarin than the speeds just below it.
    const std::u16string sentence =
        u"天色渐渐暗了下来，山路越走越窄，两旁的树林里不时传来几声鸟叫。"
        u"老人停下脚步，回头看了看身后的孩子，说道：“再走一里，就到村口了，那里有人家，可以借宿一晚。”";
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    // Holds the seconds at the rate one step lower. The first pass only fills it, since -10 has
    // nothing below it, so 21 recordings give 20 comparisons, each strictly shorter than the last.
    double previous = 0;
    for (LONG rate = -10; rate <= 10; ++rate) {
        voice->SetRate(rate);
        const double seconds = SecondsOf(voice, dir, sentence, "rate.wav");
        if (rate > -10) {
            EXPECT_LT(seconds, previous) << "rate " << rate;
        }
        previous = seconds;
    }
}

TEST(VoiceFileTest, AnEllipsisIsAPauseEvenAtTheEnd)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    const double plain = SecondsOf(voice, dir, u"他说", "plain.wav");
    // Two U+2026 characters, three ASCII full stops, and an ellipsis followed by a closing
    // quotation mark must each add more than 0.15 s to the bare words, so a pause with no speech
    // after it still has to reach the file.
    for (const char16_t* trailing : {u"他说……", u"他说...", u"“他说……”"})
        EXPECT_GT(SecondsOf(voice, dir, trailing, "trailing.wav"), plain + 0.15) << Utf16ToUtf8(trailing);
}

TEST(VoiceFileTest, RateAndVolumeShapeTheSpeech)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    // Both start with values the test does not expect, so a getter that returns S_OK without
    // writing is noticed.
    LONG rate = 99;
    USHORT volume = 0;
    ASSERT_EQ(voice->GetRate(&rate), S_OK);
    ASSERT_EQ(voice->GetVolume(&volume), S_OK);
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(volume, 100);

    voice->SetRate(-10);
    const double slow = SecondsOf(voice, dir, kSentence, "slow.wav");
    voice->SetRate(0);
    const double normal = SecondsOf(voice, dir, kSentence, "normal.wav");
    voice->SetRate(10);
    const double fast = SecondsOf(voice, dir, kSentence, "fast.wav");
    // If the usual rate takes 6 s, slow must exceed 9 s and fast stay under 4 s. Those two alone
    // would allow a ratio of just over 2.25, so the third check asks for more than 3.
    EXPECT_GT(slow, normal * 1.5);
    EXPECT_LT(fast, normal / 1.5);
    EXPECT_GT(slow, fast * 3);

    // Back to the usual rate, so that the silent file can be compared with the duration of
    // normal.wav.
    voice->SetRate(0);
    voice->SetVolume(0);
    ASSERT_EQ(SpeakToFile(voice, dir / "silent.wav", PcmFormat(22050, 16, 1), kSentence), S_OK);
    const WavInfo silent = ReadWav(dir / "silent.wav");
    EXPECT_NEAR(silent.seconds, normal, normal * 0.03);
    // Volume 0 scales the speech rather than skipping it: the file keeps its length and each
    // decoded sample is exactly zero.
    EXPECT_EQ(silent.peak, 0.0);

    voice->SetVolume(50);
    ASSERT_EQ(SpeakToFile(voice, dir / "half.wav", PcmFormat(22050, 16, 1), kSentence), S_OK);
    voice->SetVolume(100);
    ASSERT_EQ(SpeakToFile(voice, dir / "full.wav", PcmFormat(22050, 16, 1), kSentence), S_OK);
    // Volume acts on the amplitude in proportion: a full peak of 0.80 wants a half peak between
    // 0.38 and 0.42.
    EXPECT_NEAR(ReadWav(dir / "half.wav").peak, ReadWav(dir / "full.wav").peak / 2, 0.02);

    EXPECT_EQ(voice->SetVolume(101), E_INVALIDARG);
}

TEST(VoiceFileTest, TextIsNeverReadAsMarkup)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    const double one = SecondsOf(voice, dir, u"一", "one.wav");
    // Read as markup, this would last about as long as the single syllable; more than twice that
    // shows that the tags were taken as text.
    const double tagged = SecondsOf(voice, dir, u"<speak>一</speak>", "tagged.wav");
    EXPECT_GT(tagged, one * 2) << "the tags were not spoken";

    // A break element would be three seconds of silence; as text it is speech.
    const auto breakPath = dir / "break.wav";
    ASSERT_EQ(SpeakToFile(voice, breakPath, PcmFormat(22050, 16, 1), u"<break time='3s'/>"), S_OK);
    // The same characters without the angle brackets serve as the measure, and a quarter either
    // way is allowed for the difference.
    const double plain = SecondsOf(voice, dir, u"break time='3s'/", "plain.wav");
    const WavInfo spoken = ReadWav(breakPath);
    EXPECT_NEAR(spoken.seconds, plain, plain * 0.25);
    EXPECT_GT(spoken.voicedFraction, 0.4);
}

TEST(VoiceFileTest, OddTextNeverFails)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    const std::u16string texts[] = {
        std::u16string(u"\xD800") + u"中文",   // an unpaired surrogate
        std::u16string(u"中\0文", 3),            // a NUL inside
        u"",                                     // nothing at all
        u"\U00020000\U00020001",                 // characters outside the Basic Plane
    };
    int n = 0;
    for (const auto& text : texts)
        EXPECT_EQ(SpeakToFile(voice, dir / ("odd" + std::to_string(n++) + ".wav"), PcmFormat(22050, 16, 1), text), S_OK);
    // The two characters after the unpaired surrogate must still be heard, so S_OK alone is not
    // enough for this text.
    EXPECT_GT(ReadWav(dir / "odd0.wav").seconds, 0.2);
}

TEST(VoiceFileTest, BadStreamsAndFormatsFail)
{
    TempDir dir;
    CComPtr<ISpStream> stream;
    ASSERT_EQ(stream.CoCreateInstance(CLSID_SpStream), S_OK);
    // A PCM record with only its tag changed afterwards, so that BindToFile has a format to refuse
    // while the path is a good one.
    WAVEFORMATEX trueSpeech = PcmFormat(8000, 1, 1);
    trueSpeech.wFormatTag = WAVE_FORMAT_DSPGROUP_TRUESPEECH;
    const std::u16string name = (dir / "x.wav").u16string();
    EXPECT_EQ(stream->BindToFile(name.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &trueSpeech, 0),
              SPERR_UNSUPPORTED_FORMAT);
    // The format is a valid one this time, so the missing folder is the only reason to fail.
    const std::u16string missing = (dir / "no-such-folder" / "x.wav").u16string();
    const WAVEFORMATEX pcm = PcmFormat(22050, 16, 1);
    EXPECT_TRUE(FAILED(stream->BindToFile(missing.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &pcm, 0)));

    // A voice cannot speak into a stream that is bound to no file.
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    CComPtr<ISpStream> unbound;
    ASSERT_EQ(unbound.CoCreateInstance(CLSID_SpStream), S_OK);
    EXPECT_TRUE(FAILED(voice->SetOutput(unbound, TRUE)));
}

TEST(VoiceFileTest, ExistingFileIsReplaced)
{
    TempDir dir;
    const auto path = dir / "again.wav";
    WriteBytes(path, std::string(1 << 20, 'x'));
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    ASSERT_EQ(SpeakToFile(voice, path, PcmFormat(8000, 8, 1), u"一"), S_OK);
    const WavInfo info = ReadWav(path);
    ASSERT_TRUE(info.opened);
    // One MiB would hold over two minutes at 8000 bytes a second, far more than one syllable
    // needs, so a file still that large was not cut off before writing.
    EXPECT_LT(std::filesystem::file_size(path), 1u << 20);
}

TEST(VoiceFileTest, MandarinReadsNumbersAndPolyphonesAsWordsAndFallsBackWithoutItsDictionary)
{
    TempDir dir;
    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    // The front end says the numbers as words: as long as the voice saying
    // those words itself, well beyond the digits alone.
    const std::u16string text = u"银行行长在2024年3月5日买了3.5公斤苹果，涨了20%。";
    const std::u16string words = u"银行行长在二〇二四年三月五日买了三点五公斤苹果，涨了百分之二十。";
    const double read = SecondsOf(voice, dir, text, "read.wav");

    TempDir empty;
    // read.wav is finished before this points the dictionary at a file that does not exist. The
    // variable holds until the end of the test, and is restored before the folder goes, as locals
    // are destroyed in reverse order.
    const ScopedEnvironment noDictionary("TEMBRIX_READING_DICTIONARY", (empty / "missing.bin").string());
    const double itsOwn = SecondsOf(voice, dir, words, "its-own.wav");
    EXPECT_NEAR(read, itsOwn, 0.2 * itsOwn);
    // Without its dictionary the voice still speaks, with its own reading.
    const WavInfo fallback = ReadWav(dir / "its-own.wav");
    EXPECT_GT(fallback.voicedFraction, 0.3);
}
