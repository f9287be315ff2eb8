// Saves in each file type: what players find in the files (type, rate,
// channels, length, tags in Chinese), the playlist of a split save, and
// compressed files cut short by a stop or a full disk.

#include "convert/RecordedSave.h"
#include "platform/base/Utf.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/FileSystems.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include <taglib/tag.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

using namespace testsupport;
using engine::FileType;

namespace {

// Each heading is a line of its own and its text the line after. The lines are also the subtitles
// expected further down, so a change here has to be made there too.
const std::u16string kThreeChapters =
    u"第一回 灵根育孕源流出\n话说天下大势，分久必合，合久必分。\n"
    u"第二回 悟彻菩提真妙理\n今天的天气很好。\n"
    u"第三回 四海千山皆拱伏\n我们一起去公园散步吧。\n";
// The heading lines of the text above, word for word, in order: chapter k has kTitles[k - 1].
const std::u16string kTitles[] = {u"第一回 灵根育孕源流出", u"第二回 悟彻菩提真妙理", u"第三回 四海千山皆拱伏"};

// A save by chapter in `format` and `type`, with the album tag 西游记.
SaveRequest Job(const std::u16string& text, const engine::AudioFormat& format, FileType type)
{
    SaveRequest request = Request(text);
    request.format = format;
    request.fileType = type;
    request.byChapter = true;
    request.album = u"西游记";
    return request;
}

// Track 0 stands for a file without a track number, which is also what the defaults say for a file
// without tags.
struct Tags {
    std::u16string title, album, artist;
    unsigned track = 0;
};

// A file TagLib cannot open, or one without a tag, gives empty Tags instead of a failure, so a
// test that expects tags fails when it compares them.
Tags ReadTags(const std::filesystem::path& path)
{
    TagLib::FileRef file(path.c_str());
    if (file.isNull() || !file.tag())
        return {};
    auto text = [](const TagLib::String& s) {
        return Utf8ToUtf16Replacing(s.to8Bit(true));
    };
    const TagLib::Tag& tag = *file.tag();
    return {text(tag.title()), text(tag.album()), text(tag.artist()), tag.track()};
}

// Read as binary, so line breaks are compared as they were written. A file that cannot be opened
// gives an empty string.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Test messages show a std::string as readable text, which they do not do for UTF-16.
std::string Utf8(const std::u16string& text)
{
    return Utf16ToUtf8(text);
}

struct TypeRow {
    FileType type;
    const char* extension;
    int sfFormat;  // major type and subtype as libsndfile reads them
    // The rate written at 22050 Hz mono and at 44100 Hz stereo.
    int monoRate;
    // Opus is the exception in the table below: it is read back at 48000 Hz whatever rate was
    // asked for. The other types keep 22050 and 44100.
    int stereoRate;
};

// The order counts: the length test takes its reference from the WAV and MP3 rows, so these must
// come before the others.
const TypeRow kTypes[] = {
    {FileType::Wav, ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 44100},
    {FileType::Mp3, ".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 44100},
    {FileType::Opus, ".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 48000},
    {FileType::OggVorbis, ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 44100},
    {FileType::Flac, ".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 44100},
};

}  // namespace

TEST(AudioFileSaveTest, EachTypeSavesOneFileWithItsTags)
{
    TempDir dir;
    const engine::AudioFormat mono = engine::PcmFormat(22050, 16, 1);
    // The WAV and the MP3 row each set this to their own length, so Opus, Ogg Vorbis and FLAC are
    // measured against the MP3 file.
    double reference = 0;  // the WAV file's length
    for (const TypeRow& row : kTypes) {
        const auto path = dir / (std::string("西游记") + row.extension);
        RecordedSave save;
        RunSave(save, OneFile(Job(kThreeChapters, mono, row.type), path));
        // The log must end with these two lines, so a save that reports anything after them does
        // not pass. Without a finished file the checks below mean nothing, hence ASSERT.
        ASSERT_TRUE(save.view.log.ends_with(u"保存完成！\r\n保存工作已经结束！")) << row.extension;

        const WavInfo info = ReadWav(path);
        ASSERT_TRUE(info.opened) << row.extension;
        EXPECT_EQ(info.format, row.sfFormat) << row.extension;
        EXPECT_EQ(info.rate, row.monoRate) << row.extension;
        EXPECT_EQ(info.channels, 1) << row.extension;
        // One file of a text with chapters pauses before each (where it
        // is marked), so the tagged types are as long as one another.
        if (row.type == FileType::Wav || row.type == FileType::Mp3)
            reference = info.seconds;
        EXPECT_NEAR(info.seconds, reference, 0.1) << row.extension;
        // The length the file states against what can really be decoded. The tolerance is 50 ms:
        // about 1102 frames at 22050 Hz, 2400 at 48000 Hz.
        EXPECT_NEAR(static_cast<double>(info.decodedFrames), static_cast<double>(info.frames), info.rate * 0.05)
            << row.extension << ": plays to its end";
        EXPECT_GT(info.voicedFraction, 0.3) << row.extension;

        const Tags tags = ReadTags(path);
        if (row.type == FileType::Wav) {
            EXPECT_TRUE(tags.title.empty()) << "WAV files carry no tags";
        } else {
            EXPECT_EQ(Utf8(tags.title), "西游记") << row.extension;
            EXPECT_EQ(Utf8(tags.album), "西游记") << row.extension;
            EXPECT_FALSE(tags.artist.empty()) << row.extension << ": the voice's name";
            EXPECT_EQ(tags.track, 0u) << row.extension;
        }
    }
}

TEST(AudioFileSaveTest, EachTypeSplitsByChapterWithAPlaylist)
{
    // The second chapter is longer than the count: two pieces, told apart by their titles.
    const std::u16string text = u"第一回 灵根育孕源流出\n话说天下大势，分久必合，合久必分。\n"
                                u"第二回 悟彻菩提真妙理\n今天的天气很好，我们一起去公园散步吧。明天也许会下雨，我们就留在家里看书。\n"
                                u"第三回 四海\x1B千山\u2028\u0085皆拱伏\n我们一起去公园散步吧。\n";
    // Control characters in a heading reach no tag, log or playlist: each is a space, and runs of them one.
    const std::u16string titles[] = {kTitles[0], kTitles[1] + u"（1/2）", kTitles[1] + u"（2/2）",
                                     u"第三回 四海 千山 皆拱伏"};
    TempDir dir;
    const engine::AudioFormat stereo = engine::PcmFormat(44100, 16, 2);
    for (const TypeRow& row : kTypes) {
        // Adding 1 to the extension skips its dot: ".mp3" gives the folder "bookmp3".
        const auto folder = dir / (std::string("book") + (row.extension + 1));
        RecordedSave save;
        SaveRequest job = Job(text, stereo, row.type);
        job.splitCount = 32;
        RunSave(save, NumberedFiles(job, folder, u"西游记"));

        // The playlist is built up from the files as they are measured, then compared whole at the
        // end, so its order, names, titles and lengths are all checked at once.
        std::string expectedPlaylist = "#EXTM3U\n";
        for (int k = 1; k <= 4; ++k) {
            const std::string name = "西游记" + std::to_string(k) + row.extension;
            const auto path = folder / name;
            EXPECT_NE(save.view.log.find(u"正在保存音频文件:\r\n" + path.u16string() + u" " + titles[k - 1] + u"\r\n保存完成！"),
                      std::u16string::npos)
                << name;
            const WavInfo info = ReadWav(path);
            ASSERT_TRUE(info.opened) << name;
            EXPECT_EQ(info.format, row.sfFormat) << name;
            EXPECT_EQ(info.rate, row.stereoRate) << name;
            EXPECT_EQ(info.channels, 2) << name;
            EXPECT_GT(info.seconds, 1.0) << name;
            // WAV files carry no tags to compare; their titles are still checked through the log
            // above and the playlist below.
            if (row.type != FileType::Wav) {
                const Tags tags = ReadTags(path);
                EXPECT_EQ(Utf8(tags.title), Utf8(titles[k - 1])) << name;
                EXPECT_EQ(Utf8(tags.album), "西游记") << name;
                EXPECT_EQ(tags.track, static_cast<unsigned>(k)) << name;
                // The number of tracks: ID3 "3/4", Vorbis comments a tag of its own.
                const TagLib::PropertyMap properties = TagLib::FileRef(path.c_str()).file()->properties();
                const std::string number = properties["TRACKNUMBER"].toString().to8Bit(true);
                if (row.type == FileType::Mp3) {
                    EXPECT_EQ(number, std::to_string(k) + "/4") << name;
                } else {
                    EXPECT_EQ(number, std::to_string(k)) << name;
                    EXPECT_EQ(properties["TRACKTOTAL"].toString().to8Bit(true), "4") << name;
                }
            }
            // The playlist has whole seconds, rounded to the nearest: 2.6 s is written as 3. The
            // file is named without its folder, so the folder can be moved.
            expectedPlaylist += "#EXTINF:" + std::to_string(std::lround(info.seconds)) + "," + Utf8(titles[k - 1]) +
                                "\n" + name + "\n";
        }
        EXPECT_FALSE(std::filesystem::exists(folder / ("西游记5" + std::string(row.extension))));
        EXPECT_EQ(ReadText(folder / "西游记.m3u8"), expectedPlaylist) << row.extension;
    }
}

TEST(AudioFileSaveTest, ATypedExtensionChoosesTheType)
{
    TempDir dir;
    // The request says MP3 and the extension is in capitals. The format is then read from the
    // file's contents, so a FLAC name on MP3 data would not pass.
    const auto path = dir / "book.FLAC";
    RecordedSave save;
    RunSave(save, OneFile(Job(u"你好。", engine::PcmFormat(22050, 16, 1), FileType::Mp3), path));
    EXPECT_EQ(ReadWav(path).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

TEST(AudioFileSaveTest, AStoppedSavePlaysToItsEnd)
{
    TempDir dir;
    const auto path = dir / "stopped.mp3";
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"滚滚长江东逝水，浪花淘尽英雄。";
    SaveRequest request = OneFile(Job(text, engine::PcmFormat(22050, 16, 1), FileType::Mp3), path);
    // The speech in hand when the save stops is encoded still: a few runs
    // a thread (two here, whatever the machine).
    request.encoderThreads = 2;
    SaveJob job(std::move(request));
    RecordedLog view;
    LoggedSave log(view);
    std::thread save([&] { job.Run(log); });
    // Stop once some speech is in the file, as closing the dialog does.
    auto fileSize = [&] {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return error ? 0 : size;
    };
    while (fileSize() < 20000)
        std::this_thread::yield();
    job.Stop();
    save.join();

    const WavInfo info = ReadWav(path);
    ASSERT_TRUE(info.opened);
    EXPECT_GT(info.seconds, 1.0);
    EXPECT_LT(info.seconds, 300.0) << "the save stopped: the whole text takes 16 minutes";
    EXPECT_NEAR(static_cast<double>(info.decodedFrames), static_cast<double>(info.frames), info.rate * 0.05);
}

TEST(AudioFileSaveTest, AFullDiskFailsTheFileAndKeepsTheOnesBefore)
{
    TempDir dir;
    const auto full = dir / "full";
    // A file system of its own with little room, so that a disk really fills up during the save.
    // The folder for the book is made inside it.
    const SmallDisk disk(full);
    // A short chapter, then one of minutes, which no 256 KiB hold as Opus at 48 kHz stereo.
    std::u16string text = u"第一回\n你好。\n第二回\n";
    for (int i = 0; i < 40; ++i)
        text += u"滚滚长江东逝水，浪花淘尽英雄。是非成败转头空。\n";
    RecordedSave save;
    const auto folder = full / "book";
    RunSave(save, NumberedFiles(Job(text, engine::PcmFormat(48000, 16, 2), FileType::Opus), folder, u"book"));

    const std::u16string first = (folder / "book1.opus").u16string();
    const std::u16string second = (folder / "book2.opus").u16string();
    // The first chapter is reported as saved before the second fails: an error in one file does
    // not take back the ones before it.
    EXPECT_NE(save.view.log.find(first + u" 第一回\r\n保存完成！"), std::u16string::npos) << Utf8(save.view.log);
    // The path appears twice, once where the file is announced and once in the message, which also
    // gives the full disk as the cause.
    EXPECT_NE(save.view.log.find(second + u" 第二回\r\n保存时出现错误\r\n写入 " + second + u" 时磁盘已满。"),
              std::u16string::npos)
        << Utf8(save.view.log);
    const WavInfo info = ReadWav(folder / "book1.opus");
    EXPECT_TRUE(info.opened && info.seconds > 0.5);
    EXPECT_NEAR(static_cast<double>(info.decodedFrames), static_cast<double>(info.frames), info.rate * 0.05);
}

TEST(AudioFileSaveTest, ABooksOwnChaptersTitleAndAuthorGoIntoItsFiles)
{
    // An EPUB's table of contents names chapters the heading rules would not
    // find; its title and author are the album and the artist, the voice a comment.
    const std::u16string text = u"前言的话。\n卷首诗一首，好诗。\n这一段是正文，很长。\n";
    TempDir dir;
    for (const FileType type : {FileType::Mp3, FileType::Opus}) {
        const auto folder = dir / (type == FileType::Mp3 ? "mp3" : "opus");
        RecordedSave save;
        SaveRequest job = Job(text, engine::PcmFormat(22050, 16, 1), type);
        // The numbers are positions in the text. 前言的话。 and its line break are 6 characters, so 卷首诗
        // starts at 6; the next line has 10 with its break, so 正文 starts at 16. If the text
        // changes, these must be counted again.
        job.bookChapters = {{6, u"卷首诗"}, {16, u"正文"}};
        job.bookTitle = u"三国演义";
        job.bookAuthor = u"罗贯中";
        RunSave(save, NumberedFiles(job, folder, u"三国"));
        const char* extension = type == FileType::Mp3 ? ".mp3" : ".opus";
        // The first is empty because the text before position 6 belongs to no chapter. Its file is
        // titled by its own name, 三国1, instead.
        const std::u16string titles[] = {u"", u"卷首诗", u"正文"};
        for (int k = 1; k <= 3; ++k) {
            const auto path = folder / ("三国" + std::to_string(k) + extension);
            const Tags tags = ReadTags(path);
            EXPECT_EQ(Utf8(tags.title), k == 1 ? "三国1" : Utf8(titles[k - 1])) << path;
            EXPECT_EQ(Utf8(tags.album), "三国演义") << path;
            EXPECT_EQ(Utf8(tags.artist), "罗贯中") << path;
            const TagLib::PropertyMap properties = TagLib::FileRef(path.c_str()).file()->properties();
            EXPECT_FALSE(properties["COMMENT"].toString().isEmpty()) << path;
        }
        EXPECT_FALSE(std::filesystem::exists(folder / ("三国4" + std::string(extension))));
    }
}

namespace {

// What FFmpeg's programs (Debian's ffmpeg package) print.
std::string OutputOf(const char* program, std::vector<std::string> arguments)
{
    // The program is named by its full path, so the search path does not decide which one runs.
    // Only its standard output is returned; a run that fails shows up as missing or short output.
    arguments.insert(arguments.begin(), std::string("/usr/bin/") + program);
    return RunProcess(arguments, {}).out;
}

// A file decoded by FFmpeg, as 22 kHz mono samples.
std::vector<std::int16_t> Decoded(const std::filesystem::path& path)
{
    // "-" sends the samples to standard output: raw, 16 bits, little-endian, one channel and no
    // header, so the bytes are the samples themselves.
    const std::string bytes = OutputOf("ffmpeg", {"-v", "error", "-i", path.string(), "-f", "s16le", "-ac", "1",
                                                  "-ar", "22050", "-"});
    // Two bytes a sample; a single byte left over at the end is dropped.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// How far after `seconds` the next sound starts, looking from a tenth of a
// second before it; and whether the 40 ms before `seconds` are silent, as
// the pause before a chapter or sentence is.
struct SoundNear {
    // Negative if the sound starts before the time asked for, down to -0.1, where the search
    // begins.
    double firstSoundAfter = 0;
    bool silentBefore = false;
};

SoundNear SoundAt(const std::vector<std::int16_t>& samples, double seconds)
{
    // Decoded silence from a lossy format is not exactly zero, so anything below this counts as
    // quiet.
    constexpr int kQuiet = 300;  // about 1 % of full scale
    // At 22050 samples a second, 2205 are the tenth of a second and 882 the 40 ms. For 2.0 s this
    // is sample 44100, and the search starts at 41895; a first loud sample at 44651 gives 551 /
    // 22050, about 0.025 s. Near the start of the file both ranges begin at 0 instead of going
    // below it.
    const auto at = static_cast<std::size_t>(seconds * 22050);
    std::size_t k = at > 2205 ? at - 2205 : 0;
    while (k < samples.size() && std::abs(samples[k]) < kQuiet)
        ++k;
    bool silent = true;
    for (std::size_t j = at > 882 ? at - 882 : 0; j < at && j < samples.size(); ++j)
        silent = silent && std::abs(samples[j]) < kQuiet;
    return {(static_cast<double>(k) - static_cast<double>(at)) / 22050, silent};
}

}  // namespace

TEST(AudioFileSaveTest, OneFileIsMarkedAtEachChapterAndSubtitledAtEachSentence)
{
    TempDir dir;
    const std::u16string text = u"楔子之前的几句话。说完了！\n" + kThreeChapters;
    // The text before the first heading is the book's opening.
    const std::vector<std::string> titles = {"开篇", Utf8(kTitles[0]), Utf8(kTitles[1]), Utf8(kTitles[2])};
    for (const FileType type : {FileType::Mp3, FileType::Opus, FileType::OggVorbis, FileType::Flac, FileType::M4b}) {
        const std::string extension = Utf8(std::u16string(engine::InfoOf(type).extension));
        const auto path = dir / ("西游记" + extension);
        SaveRequest request = OneFile(Job(text, engine::PcmFormat(22050, 16, 1), type), path);
        request.byChapter = false;  // one file is marked whether or not the text is cut by chapter
        request.subtitles = type == FileType::M4b ? SubtitleFormat::Srt : SubtitleFormat::Lrc;
        RecordedSave save;
        RunSave(save, request);
        ASSERT_TRUE(save.view.log.ends_with(u"保存完成！\r\n保存工作已经结束！")) << extension;

        const std::vector<std::int16_t> samples = Decoded(path);
        const auto chapters = ChaptersOf(path);
        ASSERT_EQ(chapters.size(), titles.size()) << extension;
        for (std::size_t k = 0; k < chapters.size(); ++k) {
            EXPECT_EQ(chapters[k].second, titles[k]) << extension;
            const SoundNear sound = SoundAt(samples, chapters[k].first);
            EXPECT_NEAR(sound.firstSoundAfter, 0.025, 0.05) << extension << " chapter " << k;
            EXPECT_TRUE(k == 0 || sound.silentBefore) << extension << " chapter " << k;
        }
        EXPECT_NE(OutputOf("ffprobe", {"-v", "error", "-show_entries", "format_tags=genre:stream_tags=genre", "-of",
                                       "csv=p=0", path.string()})
                      .find("有声书"),
                  std::string::npos)
            << extension;

        // A line a sentence, as written, each within 150 ms of its sound.
        const std::string subtitles = ReadText(dir / ("西游记" + std::string(type == FileType::M4b ? ".srt" : ".lrc")));
        std::vector<std::pair<double, std::string>> lines;
        std::istringstream in(subtitles);
        for (std::string line; std::getline(in, line);) {
            int h = 0, m = 0, s = 0, f = 0;
            char rest[512] = {};
            if (type == FileType::M4b && std::sscanf(line.c_str(), "%d:%d:%d,%d -->", &h, &m, &s, &f) == 4) {
                std::getline(in, line);
                lines.emplace_back(h * 3600 + m * 60 + s + f / 1000.0, line);
            } else if (type != FileType::M4b && std::sscanf(line.c_str(), "[%d:%d.%d]%511[^\n]", &m, &s, &f, rest) == 4) {
                lines.emplace_back(m * 60 + s + f / 100.0, rest);
            }
        }
        const std::vector<std::string> sentences = {"楔子之前的几句话。", "说完了！", Utf8(kTitles[0]),
                                                    "话说天下大势，分久必合，合久必分。", Utf8(kTitles[1]),
                                                    "今天的天气很好。", Utf8(kTitles[2]), "我们一起去公园散步吧。"};
        ASSERT_EQ(lines.size(), sentences.size()) << extension << "\n" << subtitles;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].second, sentences[k]) << extension;
            EXPECT_NEAR(SoundAt(samples, lines[k].first).firstSoundAfter, 0.025, 0.15) << extension << " line " << k;
        }
    }
}
