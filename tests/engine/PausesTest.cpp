// The pauses of the voices that read through the front end, measured on the
// audio: each mark's pause is as long as the table says (at every rate and
// scale), a run of marks makes the longest of them, nothing stands before
// the first word, the text ends with its last mark's pause, and the places a
// caller times change no sample while each is reached within a few
// milliseconds of its sound.

#include "engine/files/AudioFile.h"
#include "engine/synthesis/MandarinFrontEnd.h"
#include "engine/synthesis/Pauses.h"
#include "support/Audio.h"
#include "support/EngineSpeech.h"
#include "support/Corpus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>

using namespace testsupport;

namespace {

constexpr int kRate = 22050;
const engine::AudioFormat kMono = engine::PcmFormat(kRate, 16, 1);

// Quiet is below −44 dBFS, as the pauses were measured by ear and by meter.
constexpr int kQuiet = 206;

double Milliseconds(std::size_t samples)
{
    return samples * 1000.0 / kRate;
}

struct Quiet {
    double leading = 0;   // ms before the first sound
    double trailing = 0;  // ms after the last
    std::vector<double> between;  // quiet stretches of 90 ms or more between sounds
};

// Stretches within words stay well below 90 ms, even at the slowest rate.
Quiet QuietOf(const std::vector<short>& samples)
{
    Quiet quiet;
    std::size_t first = 0;
    while (first < samples.size() && std::abs(samples[first]) <= kQuiet)
        ++first;
    std::size_t last = samples.size();
    while (last > first && std::abs(samples[last - 1]) <= kQuiet)
        --last;
    quiet.leading = Milliseconds(first);
    quiet.trailing = Milliseconds(samples.size() - last);
    std::size_t run = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (std::abs(samples[i]) <= kQuiet) {
            ++run;
            continue;
        }
        if (Milliseconds(run) >= 90)
            quiet.between.push_back(Milliseconds(run));
        run = 0;
    }
    return quiet;
}

// Records the frame each timed place was reached at.
class PlaceTimes final : public engine::SpeechObserver {
public:
    explicit PlaceTimes(std::vector<std::size_t> places) : m_places(std::move(places)) {}
    std::vector<std::size_t> TimedPositions() override { return m_places; }
    void PieceStarted(std::size_t position, std::size_t, std::uint64_t frame) override
    {
        std::lock_guard lock(m_lock);
        m_frames.emplace(position, frame);
    }
    std::map<std::size_t, std::uint64_t> Frames()
    {
        std::lock_guard lock(m_lock);
        return m_frames;
    }

private:
    std::vector<std::size_t> m_places;
    std::mutex m_lock;
    std::map<std::size_t, std::uint64_t> m_frames;
};

engine::Result<> SpeakTimed(engine::Voice& voice, const std::filesystem::path& path, const std::u16string& text,
                            std::shared_ptr<PlaceTimes> observer)
{
    engine::Result<std::shared_ptr<engine::AudioFile>> file =
        engine::AudioFile::Create(path.string(), engine::FileType::Wav, kMono);
    if (!file.Ok())
        return file.GetError();
    if (engine::Result<> queued = voice.Speak(text, file.Value(), std::move(observer)); !queued.Ok())
        return queued;
    const engine::Result<> spoken = voice.WaitUntilDone();
    return engine::FirstFailure(spoken, file.Value()->Close());
}

class PausesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!engine::ReaderForVoice("cmn-latn-pinyin"))
            GTEST_SKIP() << "the reading dictionary is not built";
    }
};

}  // namespace

TEST(TextClausesTest, ClausesEndAtMarksWithTheLongestPauseOfTheirRun)
{
    using engine::Pause;
    const struct Row {
        std::u16string text;
        std::vector<std::size_t> chapterStarts;
        bool chapterFollows;
        std::vector<std::pair<std::u16string, Pause>> clauses;
    } rows[] = {
        {u"“你好，”他说：“走吧！”", {}, false,
         {{u"“你好，”", Pause::Clause}, {u"他说：", Pause::List}, {u"“走吧！”", Pause::Sentence}}},
        {u"\n\n　　开始了？！\n\n　　下一段……\n结束", {}, false,
         {{u"\n\n　　开始了？！\n\n　　", Pause::Paragraph}, {u"下一段……\n", Pause::Ellipsis}, {u"结束", Pause::None}}},
        // Numbers, Latin words and abbreviations keep their ASCII marks.
        {u"共1,234.5元，12:30到U.S.A吧. OK...", {}, false,
         {{u"共1,234.5元，", Pause::Clause}, {u"12:30到U.S.A吧. ", Pause::Sentence}, {u"OK...", Pause::Ellipsis}}},
        {u"他说完了。\n第二章 风起\n今天很好", {}, false,
         {{u"他说完了。\n", Pause::BeforeHeading}, {u"第二章 风起\n", Pause::AfterHeading}, {u"今天很好", Pause::None}}},
        {u"第一章\n\n今天很好。", {}, true,
         {{u"第一章\n\n", Pause::Paragraph}, {u"今天很好。", Pause::BeforeHeading}}},
        // A book's own chapter at a line that is no heading.
        {u"他说完了。\n山中岁月\n今天很好", {6}, false,
         {{u"他说完了。\n", Pause::BeforeHeading}, {u"山中岁月\n", Pause::AfterHeading}, {u"今天很好", Pause::None}}},
    };
    for (const Row& row : rows) {
        engine::TextClauses clauses(row.text, row.chapterStarts, row.chapterFollows);
        // Pauses of the same length are the same pause.
        std::vector<std::pair<std::u16string, int>> found, expected;
        for (const auto& [text, pause] : row.clauses)
            expected.emplace_back(text, engine::PauseMilliseconds(pause));
        std::size_t end = 0;
        for (engine::TextClause clause; clauses.Next(clause);) {
            EXPECT_EQ(clause.start, end);
            found.emplace_back(row.text.substr(clause.start, clause.end - clause.start),
                               engine::PauseMilliseconds(clause.pause));
            end = clause.end;
        }
        EXPECT_EQ(end, row.text.size());
        EXPECT_TRUE(found == expected) << found.size() << " clauses in a text of " << row.text.size();
    }
}

TEST_F(PausesTest, EachMarkPausesForItsLengthAtEveryRateAndScale)
{
    const std::u16string first = u"我们去公园散步";
    const std::u16string second = u"今天天气很好。";
    const struct Row {
        std::u16string between;  // what stands between the two halves
        int rate;
        double scale;
        std::vector<double> pauses;  // ms, in order
        double trailing;             // ms after the last word
    } rows[] = {
        {u"。", 0, 1, {600}, 600},
        {u"\n", 0, 1, {800}, 600},
        {u"\n\n", 0, 1, {1000}, 600},
        {u"，", 0, 1, {250}, 600},
        {u"、", 0, 1, {250}, 600},
        {u"——", 0, 1, {250}, 600},
        {u"；", 0, 1, {350}, 600},
        {u"：", 0, 1, {350}, 600},
        {u"……", 0, 1, {800}, 600},
        {u"...", 0, 1, {800}, 600},
        {u"！", 0, 1, {600}, 600},
        {u"？", 0, 1, {600}, 600},
        // A run of marks makes the longest of their pauses.
        {u"？！", 0, 1, {600}, 600},
        {u"。”", 0, 1, {600}, 600},
        {u"，\n", 0, 1, {800}, 600},
        {u"。\n\n　　", 0, 1, {1000}, 600},
        // A quote opening and closing inside a sentence makes none.
        {u"“去”", 0, 1, {}, 600},
        // A heading line: its pause before and after.
        {u"。\n第二章 风起\n", 0, 1, {1200, 800}, 600},
        // In proportion to the speed, never below 40 % at the fastest.
        {u"。", -10, 1, {600 * 175.0 / 80}, 600 * 175.0 / 80},
        {u"。", -5, 1, {600 * 1.4790}, 600 * 1.4790},  // (175 / 80) to the power 0.5
        {u"。", 5, 1, {600 * 0.5774}, 600 * 0.5774},   // 3 to the power -0.5
        {u"。", 10, 1, {240}, 240},
        {u"。", 0, 2, {1200}, 1200},
        {u"，", 0, 0.5, {125}, 300},
    };
    TempDir dir;
    for (const Row& row : rows) {
        engine::VoiceOptions options;
        options.synthesisJobs = 1;
        options.pauseScale = row.scale;
        const std::shared_ptr<engine::Voice> voice = MakeEngineVoice(options);
        ASSERT_TRUE(voice);
        voice->SetRate(row.rate);
        ASSERT_TRUE(SpeakIntoWav(*voice, dir / "pause.wav", kMono, first + row.between + second).Ok());
        const Quiet quiet = QuietOf(ReadSamples(dir / "pause.wav"));
        const std::string name = "between " + std::to_string(row.between.size()) + " units, rate " +
                                 std::to_string(row.rate) + ", scale " + std::to_string(row.scale);
        ASSERT_EQ(quiet.between.size(), row.pauses.size()) << name;
        for (std::size_t i = 0; i < row.pauses.size(); ++i)
            EXPECT_NEAR(quiet.between[i], row.pauses[i], 5) << name;
        EXPECT_LT(quiet.leading, 5) << name;
        EXPECT_NEAR(quiet.trailing, row.trailing, 5) << name;
    }
}

TEST_F(PausesTest, NothingBeforeTheFirstWordAndTheEndIsTheLastMarksPause)
{
    const struct Row {
        std::u16string text;
        double trailing;  // ms
    } rows[] = {
        {u"\n\n　　“我们去公园散步。", 600},
        {u"第一章\n我们去公园散步", 0},
        {u"我们去公园散步……”\n", 800},
        {u"我们去公园散步。\n\n", 1000},
    };
    TempDir dir;
    const std::shared_ptr<engine::Voice> voice = MakeEngineVoice(1);
    ASSERT_TRUE(voice);
    for (const Row& row : rows) {
        ASSERT_TRUE(SpeakIntoWav(*voice, dir / "ends.wav", kMono, row.text).Ok());
        const Quiet quiet = QuietOf(ReadSamples(dir / "ends.wav"));
        EXPECT_LT(quiet.leading, 5) << row.text.size();
        EXPECT_NEAR(quiet.trailing, row.trailing, 5) << row.text.size();
    }
}

TEST_F(PausesTest, TimedPlacesChangeNoSampleAndAreReachedAtTheirSound)
{
    // Long enough for the worker processes, with headings, quotes and
    // indented paragraphs; the places are where sentences and chapters start.
    std::u16string text;
    std::vector<std::size_t> places;
    for (int chapter = 1; chapter <= 5; ++chapter) {
        places.push_back(text.size());
        text += u"第" + std::u16string(1, u"一二三四五"[chapter - 1]) + u"章 风起\n\n";
        for (const char16_t* sentence : {u"　　我们去公园散步。", u"“今天天气很好！”", u"他说，明天会下雨……\n",
                                         u"　　有3个人说OK；", u"我们就回家了。\n\n"}) {
            const std::u16string_view s(sentence);
            places.push_back(text.size() + s.find_first_not_of(u"　"));
            text += s;
        }
    }
    ASSERT_GT(text.size(), 200u);
    TempDir dir;
    // eSpeak NG carries a little state from one text to the next: each
    // reading starts with new engines, as a conversion does.
    const std::shared_ptr<engine::Voice> plainVoice = MakeEngineVoice(2);
    ASSERT_TRUE(plainVoice);
    ASSERT_TRUE(SpeakTimed(*plainVoice, dir / "plain.wav", text, nullptr).Ok());
    const std::shared_ptr<engine::Voice> timedVoice = MakeEngineVoice(2);
    const auto times = std::make_shared<PlaceTimes>(places);
    ASSERT_TRUE(SpeakTimed(*timedVoice, dir / "timed.wav", text, times).Ok());

    const std::vector<short> plain = ReadSamples(dir / "plain.wav");
    const std::vector<short> timed = ReadSamples(dir / "timed.wav");
    ASSERT_GT(plain.size(), static_cast<std::size_t>(kRate));
    EXPECT_TRUE(plain == timed) << plain.size() << " and " << timed.size() << " samples";

    const std::map<std::size_t, std::uint64_t> frames = times->Frames();
    for (const std::size_t place : places) {
        const auto found = frames.find(place);
        ASSERT_NE(found, frames.end()) << place;
        std::size_t sound = found->second;
        while (sound < timed.size() && std::abs(timed[sound]) <= kQuiet)
            ++sound;
        EXPECT_LT(Milliseconds(sound - found->second), 50) << place;
        // And not before the pause of the place before it is over.
        if (found->second > 0) {
            EXPECT_LE(std::abs(timed[found->second - 1]), kQuiet) << place;
        }
    }
}

TEST_F(PausesTest, AWordAcrossACutReadsAsInTheWholeText)
{
    const std::shared_ptr<const reading::Reader> reader = engine::ReaderForVoice("cmn-latn-pinyin");
    auto said = [](const std::vector<reading::SpokenPart>& parts) {
        std::string text;
        for (const reading::SpokenPart& part : parts)
            text += (text.empty() ? "" : " ") + part.text;
        return text;
    };
    const struct Row {
        std::u16string whole;
        std::size_t cut;
    } rows[] = {
        {u"我们去银行取钱。", 4},   // 银|行: hang2, not xing2
        {u"他买了一个苹果。", 4},   // 一|个: yi2 before the fourth tone
        {u"这不是我的书。", 2},     // 不|是: bu2
        {u"我们去公园，散步。", 6},  // a cut after a mark: nothing around it counts
        {u"他说OK了。", 2},          // before a Latin word
    };
    for (const Row& row : rows) {
        const std::u16string_view whole = row.whole;
        const std::u16string_view head = whole.substr(0, row.cut);
        const std::u16string_view tail = whole.substr(row.cut);
        const std::string apart = said(engine::SpeakInContext(*reader, head, u"", tail, nullptr)) + " " +
                                  said(engine::SpeakInContext(*reader, tail, head, u"", nullptr));
        EXPECT_EQ(apart, said(reader->Speak(whole))) << row.cut;
    }
}
