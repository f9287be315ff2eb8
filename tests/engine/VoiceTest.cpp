// The engine's own API: what a voice reports while it speaks, failures as
// values with their causes, the installed voices, and the file types.

#include "engine/files/AudioFile.h"
#include "platform/base/LockedFile.h"
#include "platform/base/Utf.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/EngineSpeech.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string_view>
#include <unistd.h>

using namespace testsupport;

namespace {

const engine::AudioFormat kMono = engine::PcmFormat(22050, 16, 1);

// Keeps what the engine reports, in the order it arrives. The lock covers only the appending; the
// tests read the lists without it, so they may do so only once WaitUntilDone has returned.
class RecordedSpeech final : public engine::SpeechObserver {
public:
    void PieceStarted(std::size_t position, std::size_t length, std::uint64_t) override
    {
        std::lock_guard lock(m_lock);
        pieces.emplace_back(position, length);
    }
    void SpeechEnded(const engine::Result<>& result) override
    {
        std::lock_guard lock(m_lock);
        // One entry for each call, so a missing or repeated end shows as well as a failed one.
        ends.push_back(result.Ok());
    }

    // Position and length of each piece, counted in UTF-16 units like the size of the text.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::vector<bool> ends;

private:
    std::mutex m_lock;
};

// Whether a file could be made, and why not.
engine::Result<> Created(const std::filesystem::path& path, engine::FileType type, const engine::AudioFormat& format)
{
    // The opened file is let go on return, as only the outcome matters. GetError is asked only
    // after Ok has said no, because asking a success for its error stops the program.
    const auto file = engine::AudioFile::Create(path.string(), type, format);
    return file.Ok() ? engine::Result<>() : engine::Result<>(file.GetError());
}

// Gives null when the file cannot be made and drops the cause; tests after the cause use Created.
std::shared_ptr<engine::AudioFile> CreateWav(const std::filesystem::path& path)
{
    engine::Result<std::shared_ptr<engine::AudioFile>> file =
        engine::AudioFile::Create(path.string(), engine::FileType::Wav, kMono);
    return file.Ok() ? file.Value() : nullptr;
}

}  // namespace

TEST(VoiceTest, TheObserverHearsEveryPieceInTextOrderThenTheEnd)
{
    const std::u16string text = LongText(3000);
    // The same order is demanded with one job and with two.
    for (unsigned jobs : {1u, 2u}) {
        TempDir dir;
        const std::shared_ptr<engine::Voice> voice = MakeEngineVoice(jobs);
        ASSERT_TRUE(voice);
        const auto file = CreateWav(dir / "observed.wav");
        ASSERT_TRUE(file);
        const auto observer = std::make_shared<RecordedSpeech>();
        ASSERT_TRUE(voice->Speak(text, file, observer).Ok());
        // The lists are complete only after this wait, so nothing may look at the observer before
        // it.
        ASSERT_TRUE(voice->WaitUntilDone().Ok());

        ASSERT_GT(observer->pieces.size(), 10u) << jobs;
        // Where the next piece has to begin. A first piece of 0 and 40 puts it at 40; a second
        // piece at 38 would overlap and one at 42 would leave a gap, and both fail. It then goes
        // on from the piece really reported, so one gap is not reported again for each later
        // piece.
        std::size_t next = 0;
        for (const auto& [position, length] : observer->pieces) {
            EXPECT_EQ(position, next) << jobs << " jobs: pieces follow each other";
            next = position + length;
        }
        EXPECT_EQ(next, text.size()) << jobs << " jobs: the pieces cover the text";
        // Exactly one end, and a good one: an empty list or a second entry fails too.
        EXPECT_EQ(observer->ends, std::vector<bool>{true}) << jobs;
    }
}

TEST(VoiceTest, FailuresComeBackAsValuesWithTheirCause)
{
    TempDir dir;
    const std::shared_ptr<engine::Voice> voice = MakeEngineVoice();
    ASSERT_TRUE(voice);
    int error = 0;
    // The lock lasts as long as this descriptor, so it stays open until the rows have run; closed
    // earlier, the row for held.wav would find the file free.
    const int held = CreateLockedFile((dir / "held.wav").string(), error);
    ASSERT_GE(held, 0);

    const struct Row {
        const char* what;
        // Runs only in the loop below and refers to the folder and the voice above, so a row must
        // not outlive the test.
        std::function<engine::Result<>()> call;
        engine::Failure failure;
    } rows[] = {
        {"three channels", [&] { return Created(dir / "a.wav", engine::FileType::Wav, engine::PcmFormat(22050, 16, 3)); },
         engine::Failure::UnsupportedFormat},
        {"a folder that is not there", [&] { return Created(dir / "none" / "a.mp3", engine::FileType::Mp3, kMono); },
         engine::Failure::PathNotFound},
        {"a file another save writes", [&] { return Created(dir / "held.wav", engine::FileType::Wav, kMono); },
         engine::Failure::InUse},
        {"a volume past 100", [&] { return voice->SetVolume(101); }, engine::Failure::InvalidArgument},
        {"a closed file",
         [&] {
             const auto file = CreateWav(dir / "closed.wav");
             (void)file->Close();
             // The refusal has to come from Speak itself, not later from WaitUntilDone.
             return voice->Speak(u"你好", file);
         },
         engine::Failure::NotReady},
    };
    for (const Row& row : rows) {
        const engine::Result<> result = row.call();
        // Must end the test, as GetError on a success would stop the whole program.
        ASSERT_FALSE(result.Ok()) << row.what;
        EXPECT_EQ(result.GetError().failure, row.failure) << row.what;
    }
    ::close(held);
    EXPECT_TRUE(voice->WaitUntilDone().Ok()) << "nothing was queued by a failed call";
}

TEST(VoiceTest, EveryInstalledVoiceHasItsOwnNamesMandarinFirst)
{
    const std::vector<engine::VoiceInfo>& voices = engine::InstalledVoices();
    // The lines below index the first two voices, so a shorter list has to end the test here.
    ASSERT_GE(voices.size(), 2u);
    EXPECT_EQ(voices[0].id, "cmn-latn-pinyin");
    EXPECT_EQ(voices[1].chineseName, u"中文（普通话，女声）");
    std::set<std::u16string> chinese;
    for (const engine::VoiceInfo& voice : voices) {
        // The insertion reports false for a name already in the set, which catches two voices with
        // one Chinese name.
        EXPECT_TRUE(chinese.insert(voice.chineseName).second) << voice.id;
        EXPECT_FALSE(voice.englishName.empty()) << voice.id;
        // Compared both ways: a voice with this prefix must read through the front end, and one
        // without it must not.
        EXPECT_EQ(voice.readsThroughFrontEnd, voice.id.starts_with("cmn-latn-pinyin")) << voice.id;
    }
    // An id is found in any letter case, and the longer id gives the second voice rather than the
    // first, whose id it begins with.
    EXPECT_EQ(engine::FindVoice("CMN-Latn-Pinyin-Female"), voices[1]);
    // The Chinese name finds a voice as well as the id does.
    EXPECT_EQ(engine::FindVoice("中文（粤语）")->id, "yue");
    EXPECT_FALSE(engine::FindVoice("klingon-x"));
}

TEST(VoiceTest, FileTypesAreKnownByNameAndExtension)
{
    // Each type is found again by the name the command line takes and by a
    // file name ending in its extension, in any case; no two share a name.
    std::set<std::u16string> names;
    // Holds views and not copies, so the short names have to outlive the set.
    std::set<std::string_view> shortNames;
    for (const engine::FileTypeInfo& type : engine::FileTypes()) {
        EXPECT_TRUE(names.insert(std::u16string(type.name)).second) << type.shortName;
        EXPECT_TRUE(shortNames.insert(type.shortName).second) << type.shortName;
        EXPECT_EQ(engine::FileTypeNamed(type.shortName), type.type) << type.shortName;
        // The extension includes its dot, so ".mp3" becomes ".MP3" and is tried as "书/三国.MP3",
        // with a folder in front. Only the letters a to z are shifted; the dot and digits stay.
        std::u16string upper(type.extension);
        for (char16_t& c : upper)
            c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        EXPECT_EQ(engine::FileTypeOfName(u"书/三国" + upper), type.type) << type.shortName;
        EXPECT_EQ(engine::InfoOf(type.type).shortName, type.shortName);
    }
    EXPECT_EQ(engine::FileTypes().front().type, engine::FileType::Wav) << "WAV first, as the save dialog lists it";
    EXPECT_EQ(engine::FileTypeOfName(u".mp3"), std::nullopt) << "an extension alone names no file";
    EXPECT_EQ(engine::FileTypeOfName(u"三国.txt"), std::nullopt);
    EXPECT_EQ(engine::FileTypeNamed("flac"), engine::FileType::Flac);
    EXPECT_EQ(engine::FileTypeOfName(u"三国.m4b"), engine::FileType::M4b);
}

TEST(VoiceTest, EveryFileTypeTakesEveryOfferedFormat)
{
    // Every format the dialogs and the command line offer opens, takes a
    // moment of sound and completes in every type, its encoder included.
    TempDir dir;
    // 4800 samples, which are 2400 frames in stereo or 4800 in mono, so one buffer serves both.
    const std::vector<std::int16_t> frames(2 * 2400, 1000);
    for (const engine::FileTypeInfo& type : engine::FileTypes())
        for (const engine::AudioFormat& format : engine::OfferedFormats()) {
            const std::string what = std::string(type.shortName) + " in " + engine::FormatName(format);
            // The name depends only on the type, so each further format makes the same file again
            // over the one just completed.
            const std::filesystem::path path = dir / ("a" + Utf16ToUtf8(type.extension));
            const auto file = engine::AudioFile::Create(path.string(), type.type, format);
            ASSERT_TRUE(file.Ok()) << what;
            // The file is asked for its channels, since the samples must be laid out as it takes
            // them.
            const engine::Result<engine::OutputLayout> layout = file.Value()->Layout();
            ASSERT_TRUE(layout.Ok()) << what;
            // Write counts frames, not samples: 4800 samples in two channels are 2400 frames.
            // Passing 4800 there would read past the end of the buffer.
            EXPECT_TRUE(file.Value()->Write(frames.data(), frames.size() / layout.Value().channels).Ok()) << what;
            // The size is looked at only after Close, which completes the file.
            EXPECT_TRUE(file.Value()->Close().Ok()) << what;
            EXPECT_GT(std::filesystem::file_size(path), 0u) << what;
        }
}
