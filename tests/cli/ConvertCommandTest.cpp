// tembrix-cli convert, voices and formats, run as a user runs them.

#include "support/Audio.h"
#include "support/CliRunner.h"
#include "support/Corpus.h"
#include "support/EpubBooks.h"
#include "support/FileSystems.h"
#include "support/Process.h"

#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sstream>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Splits at line feeds. A final line feed adds no empty last line, so the size of the result is
// the number of lines printed, and an empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// 滚滚长江东逝水，浪花淘尽英雄。是非成败转头空。 in GBK, as a user's text file has it.
const std::string kGbkText =
    "\xb9\xf6\xb9\xf6\xb3\xa4\xbd\xad\xb6\xab\xca\xc5\xcb\xae\xa3\xac\xc0\xcb\xbb\xa8\xcc\xd4\xbe\xa1\xd3\xa2\xd0"
    "\xdb\xa1\xa3\xca\xc7\xb7\xc7\xb3\xc9\xb0\xdc\xd7\xaa\xcd\xb7\xbf\xd5\xa1\xa3";

}  // namespace

// Runs a table of command lines in one shared folder, then looks into a few of the files they
// left. The rows' output names differ from one another, so a file left by one row cannot make a
// later row pass; keep new names distinct too.
TEST(ConvertCommandTest, CommandLinesAndWhatTheyMake)
{
    TempDir dir;
    // The text has 23 characters with its punctuation, so --split 10 has to reach a third file and
    // --split 20 a second.
    WriteBytes(dir / "三国.txt", kGbkText);
    WriteBytes(dir / "b.txt", "你好，世界。");
    WriteBytes(dir / "empty.txt", " \r\n");
    // Made before the rows run, as they use it in three ways: as the target of several inputs, as
    // an input that must be refused, and as an -o that is wrong for one file.
    fs::create_directory(dir / "many");
    // The eight bytes of the PNG signature, then zeros, under a text file's name: the refusal has
    // to come from the content, as the extension says text.
    WriteBytes(dir / "picture.txt", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, '\0'));
    // A ZIP local file header is 30 bytes, here the 4 of its signature and 26 zeros, so "mimetype"
    // stands at offset 30 and its content at 38, where an EPUB book has them. No archive directory
    // follows, so it looks like a book but cannot be opened as one.
    WriteBytes(dir / "book.epub", std::string("PK\x03\x04", 4) + std::string(26, '\0') + "mimetypeapplication/epub+zip");
    const std::string text = (dir / "三国.txt").string();

    // In these rows status 1 is an input that cannot be used, 2 a wrong command line and 4 an
    // output that cannot be written. An empty message is a demand too: nothing may be said on
    // standard error.
    const struct Row {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::vector<std::string> made;  // files that must exist afterwards, under dir
        std::string message;            // a part of what is said on standard error
    } rows[] = {
        {"one file beside the input", {text}, "", 0, {"三国.wav"}, ""},
        {"the type from the extension", {text, "-o", (dir / "x.mp3").string()}, "", 0, {"x.mp3"}, ""},
        {"a type given", {text, "--type", "opus", "--format", "48kHz 16 Bit Stereo", "-o", (dir / "y").string()},
         "", 0, {"y"}, ""},
        {"split into a new folder",
         {text, "--split", "10", "-o", (dir / "book").string()},
         "", 0, {"book/book1.wav", "book/book2.wav", "book/book3.wav", "book/book.m3u8"}, ""},
        {"by chapter, no headings: by count",
         {text, "--chapters", "--split", "20", "--voice", "中文（普通话，女声）", "--rate", "5", "--volume", "50"},
         "", 0, {"三国/三国1.wav", "三国/三国2.wav", "三国/三国.m3u8"}, ""},
        {"several inputs into a folder", {text, (dir / "b.txt").string(), "-o", (dir / "many").string()}, "", 0,
         {"many/三国.wav", "many/b.wav"}, ""},
        {"standard input", {"-", "-o", (dir / "stdin.flac").string()}, "你好。", 0, {"stdin.flac"}, ""},
        {"a missing input", {(dir / "missing.txt").string()}, "", 1, {}, "cannot read"},
        {"an input that is a folder", {(dir / "many").string(), "-o", (dir / "f.wav").string()}, "", 1, {},
         "is a folder"},
        {"an input without text", {(dir / "empty.txt").string()}, "", 1, {}, "holds no text"},
        {"a picture named .txt", {(dir / "picture.txt").string()}, "", 1, {}, "picture.txt is not a text file"},
        {"a damaged EPUB book", {(dir / "book.epub").string()}, "", 1, {}, "is not a valid EPUB book"},
        {"-o an existing folder for one file", {text, "-o", (dir / "many").string()}, "", 2, {},
         "many is a folder; name a file for the output, or use --split or --chapters"},
        {"-o in a folder that does not exist", {text, "-o", (dir / "nowhere/x.wav").string()}, "", 4, {},
         "its folder " + (dir / "nowhere").string() + " does not exist"},
        {"-o where the system makes no files", {text, "-o", "/proc/x.wav"}, "", 4, {},
         "the system does not let a file be made in /proc (No such file or directory)"},
        {"standard input without -o", {"-"}, "你好。", 2, {}, "needs -o"},
        {"several inputs, -o not a folder", {text, text, "-o", (dir / "nofolder").string()}, "", 2, {},
         "existing folder"},
        {"an unknown voice", {text, "--voice", "klingon"}, "", 2, {}, "no voice \"klingon\""},
        {"an unknown format", {text, "--format", "96kHz 24 Bit Mono"}, "", 2, {}, "no format"},
        {"a rate out of range", {text, "--rate", "11"}, "", 2, {}, "--rate"},
        {"pauses twice as long", {text, "--pause-scale", "2", "-o", (dir / "slow.wav").string()}, "", 0,
         {"slow.wav"}, ""},
        {"a pause scale out of range", {text, "--pause-scale", "0.1"}, "", 2, {}, "--pause-scale"},
        {"saving over the text", {text, "-o", text}, "", 2, {}, "is the text being converted"},
        {"a folder that cannot be made", {text, "--split", "10", "-o", (dir / "no/such/book").string()}, "", 4, {},
         "cannot create the folder"},
    };
    for (const Row& row : rows) {
        // The lambda is called on the spot to put "convert --quiet" ahead of the row's own
        // arguments, so that even a row without options runs quietly.
        const ProcessResult result = Cli([&] {
            std::vector<std::string> args = {"convert", "--quiet"};
            args.insert(args.end(), row.args.begin(), row.args.end());
            return args;
        }(), row.input);
        EXPECT_EQ(result.exitStatus, row.status) << row.what << ": " << result.err;
        for (const std::string& made : row.made)
            EXPECT_TRUE(fs::exists(dir / made)) << row.what << ": " << made;
        if (row.message.empty())
            EXPECT_EQ(result.err, "") << row.what;
        else
            EXPECT_NE(result.err.find(row.message), std::string::npos) << row.what << ": " << result.err;
        EXPECT_EQ(result.out, "") << row.what << ": --quiet prints nothing";
    }
    EXPECT_GT(ReadWav(dir / "三国.wav").seconds, 3.0);
    // The leading bytes show the type really written: an ID3 tag before the MP3, and the Ogg and
    // FLAC signatures. The file "y" has no extension, so its type can come from --type alone.
    EXPECT_EQ(ReadBytes(dir / "x.mp3").substr(0, 3), "ID3");
    EXPECT_EQ(ReadBytes(dir / "y").substr(0, 4), "OggS");
    EXPECT_EQ(ReadBytes(dir / "stdin.flac").substr(0, 4), "fLaC");
}

// Fills a small disk with each type of file in turn. The conversion must fail with status 4, yet
// what reached the disk must still be a file that plays, with a stated length that is true. The
// last part does the same with a split.
TEST(ConvertCommandTest, AFullDiskNamesTheFileAndItsCause)
{
    TempDir dir;
    // Minutes of speech, more than 256 KiB hold even as M4B.
    WriteBytes(dir / "long.txt", "第一回\n" + Utf16ToUtf8(LongText(600)));
    for (const std::string name : {"long.wav", "long.mp3", "long.m4b"}) {
        const fs::path folder = dir / ("disk-" + name);
        // Declared inside the loop, so each type starts with a disk of its own, which is also gone
        // before dir, declared earlier, is removed.
        SmallDisk disk(folder);
        const fs::path out = folder / name;
        const ProcessResult result = Cli({"convert", "--quiet", (dir / "long.txt").string(), "-o", out.string()});
        EXPECT_EQ(result.exitStatus, 4) << name << ": " << result.err;
        EXPECT_NE(result.err.find(out.string() + " was not saved whole: the disk is full"), std::string::npos)
            << result.err;
        // The two counts differ if the WAV file still promises frames that the disk had no room
        // for.
        if (name.ends_with(".wav")) {
            const WavInfo info = ReadWav(out);
            EXPECT_GT(info.seconds, 1.0);
            EXPECT_EQ(info.decodedFrames, info.frames);
            continue;
        }
        if (name.ends_with(".mp3")) {
            // The Xing tag counts the frames that reached the disk whole:
            // the length a player shows is the length that plays.
            const std::string probed = RunProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                                   "format=duration", "-of", "default=nw=1:nk=1", out.string()},
                                                  {})
                                           .out;
            const double decoded = DecodedSeconds(out);
            // Without a lower bound, a file with next to no audio would pass the comparison below,
            // as two lengths near zero agree.
            EXPECT_GT(decoded, 10.0);
            // The tolerance is just over one frame of 576 samples at 22050 Hz, which lasts 0.026
            // s.
            EXPECT_NEAR(std::stod(probed), decoded, 0.03) << probed;
            continue;
        }
        // The M4B's index is written into the room kept for it: FFmpeg reads
        // every packet it lists, and the chapter mark the audio reached.
        const std::string probed = RunProcess({"/usr/bin/ffprobe", "-v", "error", "-count_packets", "-select_streams",
                                               "a", "-show_entries", "stream=duration,nb_frames,nb_read_packets",
                                               "-show_entries", "chapter_tags=title", "-of", "default=nw=1",
                                               out.string()},
                                              {})
                                       .out;
        // The two counts start apart, so that output lacking both lines fails: -1 read against 0
        // listed, instead of 0 equal to 0.
        long long frames = 0, read = -1;
        double seconds = 0;
        std::istringstream lines(probed);
        for (std::string line; std::getline(lines, line);) {
            // Each number begins right after its key: "duration=" has 9 characters, "nb_frames="
            // 10 and "nb_read_packets=" 16. A value that is not a number makes the conversion
            // throw, which fails the test.
            if (line.starts_with("duration="))
                seconds = std::stod(line.substr(9));
            else if (line.starts_with("nb_frames="))
                frames = std::stoll(line.substr(10));
            else if (line.starts_with("nb_read_packets="))
                read = std::stoll(line.substr(16));
        }
        EXPECT_GT(seconds, 10.0) << probed;
        EXPECT_GT(frames, 0) << probed;
        EXPECT_EQ(read, frames) << probed;
        EXPECT_NE(probed.find("TAG:title=第一回"), std::string::npos) << probed;
    }

    // Numbered files with subtitles: the first failure is named, the rest
    // counted as the kinds of file they are.
    WriteBytes(dir / "short.txt", kGbkText + kGbkText + kGbkText + kGbkText);
    // The short text is four times 23 characters, 92 in all, which --split 10 cuts into about ten
    // files: enough for some to be left over when the disk is full.
    SmallDisk disk(dir / "disk-split");
    const ProcessResult split = Cli({"convert", "--quiet", "--split", "10", "--subtitles", "lrc",
                                     (dir / "short.txt").string(), "-o", (dir / "disk-split/book").string()});
    EXPECT_EQ(split.exitStatus, 4) << split.err;
    // The count is left open and the playlist optional, since how many files fit depends on their
    // sizes. The outer brackets are escaped because they are part of the message.
    EXPECT_TRUE(std::regex_search(split.err, std::regex(" was not saved whole: the disk is full \\(and [0-9]+ further "
                                                        "audio files( and the playlist)? were not saved\\)")))
        << split.err;
}

// Without --quiet a conversion prints exactly one line, the input and the file made from it. The
// lists of voices and formats are compared by their ends and their size, so a change of order or
// number shows here.
TEST(ConvertCommandTest, TellsWhatItMadeAndListsVoicesAndFormats)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", kGbkText);
    const ProcessResult made = Cli({"convert", (dir / "a.txt").string()});
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    EXPECT_EQ(made.out, (dir / "a.txt").string() + " -> " + (dir / "a.wav").string() + "\n");

    const std::vector<std::string> voices = Lines(Cli({"voices"}).out);
    // Stops the test if the list is short, as the lines below index into it.
    ASSERT_GT(voices.size(), 50u);
    EXPECT_EQ(voices[0], "cmn-latn-pinyin\t中文（普通话）");
    EXPECT_EQ(voices[1], "cmn-latn-pinyin-female\t中文（普通话，女声）");

    const std::vector<std::string> formats = Lines(Cli({"formats"}).out);
    // An assertion, since front() and back() of an empty list are undefined.
    ASSERT_EQ(formats.size(), 36u);
    EXPECT_EQ(formats.front(), "11kHz 16 Bit Mono");
    EXPECT_EQ(formats.back(), "8kHz 8 Bit Stereo");
    // The order is that of text, not of numbers: "11kHz" comes before "8kHz" because '1' sorts
    // before '8'.
    EXPECT_TRUE(std::is_sorted(formats.begin(), formats.end()));

    EXPECT_EQ(Cli({"--version"}).exitStatus, 0);
    const ProcessResult help = Cli({"convert", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("130  stopped by Ctrl-C"), std::string::npos);
    EXPECT_NE(help.out.find("--pause-scale"), std::string::npos);
}

// Interrupts a long conversion in the middle of its file. The text is long enough that it cannot
// end by itself before the signal comes.
TEST(ConvertCommandTest, CtrlCLeavesAWholeFile)
{
    TempDir dir;
    const fs::path messages = dir / "messages.txt";
    const fs::path novel = dir / "novel.txt";
    WriteBytes(novel, Utf16ToUtf8(LongText(200000)));
    const fs::path out = dir / "novel.wav";
    const int pid = StartProcess({TEMBRIX_CLI_PATH, "convert", novel.string(), "-o", out.string()}, messages);
    ASSERT_GT(pid, 0);
    // The result is kept and asserted only after the process has ended: an assertion here would
    // leave the test with the conversion still running. At 22050 Hz and 16 bits, 4000000 bytes are
    // 90 s in mono and 45 s in stereo, either of them above the 40 s expected below.
    const bool writing = WaitUntil([&] { return fs::exists(out) && fs::file_size(out) > 4000000; });
    // As a terminal sends it: to the whole job, the synthesis workers too.
    kill(-pid, SIGINT);
    // 128 plus the number of SIGINT, 2; the help text lists the same status.
    EXPECT_EQ(WaitForExit(pid), 130);
    ASSERT_TRUE(writing);
    const WavInfo info = ReadWav(out);
    ASSERT_TRUE(info.opened);
    EXPECT_GT(info.seconds, 40.0);
    // The length the file states must be brought up to date on the way out, or it would not match
    // what decodes.
    EXPECT_EQ(info.decodedFrames, info.frames);
    const std::string said = ReadBytes(messages);
    EXPECT_NE(said.find("interrupted; " + out.string() + " holds the speech up to where it stopped"), std::string::npos)
        << said;
    // A stop the user asked for is not to be reported as a failed save.
    EXPECT_EQ(said.find("not saved whole"), std::string::npos) << said;
}

// Converts one book three times: before its dictionary exists, with it, and with it switched off.
// The first result is the measure for the other two.
TEST(ConvertCommandTest, TheBooksOwnDictionaryBesideIt)
{
    TempDir dir;
    fs::create_directory(dir / "config");
    // An empty configuration folder keeps the settings of whoever runs the tests out of the
    // comparison.
    const std::map<std::string, std::string> environment{{"XDG_CONFIG_HOME", (dir / "config").string()}};
    const std::string book = (dir / "乐天传.txt").string();
    WriteBytes(book, "乐天来了。");
    const ProcessResult plain = Cli({"convert", book, "-o", (dir / "plain.wav").string()}, "", environment);
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    EXPECT_EQ(plain.err.find("reading"), std::string::npos) << plain.err;

    // Written only after the plain run, since a file of this name beside the book is picked up
    // without being named on the command line.
    WriteBytes(dir / "乐天传.读音.txt", "乐天 yue4 tian1\n");
    const ProcessResult own = Cli({"convert", book, "-o", (dir / "own.wav").string()}, "", environment);
    ASSERT_EQ(own.exitStatus, 0) << own.err;
    EXPECT_NE(own.err.find("with " + (dir / "乐天传.读音.txt").string() + " (1 entry)"), std::string::npos) << own.err;
    // Different bytes show that the entry changed the speech and was not merely announced. This
    // proves something only because the same reading gives the same bytes, which the last
    // comparison of this test confirms.
    EXPECT_NE(ReadBytes(dir / "own.wav"), ReadBytes(dir / "plain.wav"));

    const ProcessResult without =
        Cli({"convert", "--no-dictionary", book, "-o", (dir / "without.wav").string()}, "", environment);
    ASSERT_EQ(without.exitStatus, 0) << without.err;
    EXPECT_EQ(ReadBytes(dir / "without.wav"), ReadBytes(dir / "plain.wav"));
}

// The same damaged book goes to the same output path twice. The refusal has to run first, as its
// check that no file was made would mean nothing after the run that makes one.
TEST(ConvertCommandTest, ADamagedBookIsRefusedUnlessDamageIsAllowed)
{
    TempDir dir;
    // The second chapter's checksum is wrong: it cannot be read.
    WriteBytes(dir / "三国.epub", Damaged(Archive(dir, Book()), "OEBPS/text/c2.xhtml", true));
    const std::string book = (dir / "三国.epub").string();
    const fs::path out = dir / "三国.wav";

    const ProcessResult refused = Cli({"convert", "--quiet", book, "-o", out.string()});
    EXPECT_EQ(refused.exitStatus, 1) << refused.err;
    // Compared whole, so that the message names the part that failed and the option that helps,
    // and nothing else is printed.
    EXPECT_EQ(refused.err, "tembrix-cli: cannot read " + book +
                               ": it is not a valid EPUB book (a damaged archive, or parts missing): "
                               "OEBPS/text/c2.xhtml cannot be read; --allow-damaged converts the rest.\n");
    EXPECT_FALSE(fs::exists(out));

    // Allowed, the rest is converted, and what was left out is said even with --quiet.
    const ProcessResult allowed = Cli({"convert", "--quiet", "--allow-damaged", book, "-o", out.string()});
    // Success in spite of the warning: a part left out with the user's leave is not a failure.
    EXPECT_EQ(allowed.exitStatus, 0) << allowed.err;
    EXPECT_EQ(allowed.err, "tembrix-cli: warning: " + book +
                               " is damaged: OEBPS/text/c2.xhtml cannot be read and is left out.\n");
    EXPECT_GT(ReadWav(out).seconds, 1.0);
    EXPECT_NE(Cli({"convert", "--help"}).out.find("--allow-damaged"), std::string::npos);
}

// MP3, Opus and M4B are encoded in runs of about 15 s on several threads and
// joined: a text of a few minutes of speech decodes whole, to the WAV
// file's length, its chapters marked where one thread marks them, and with
// the same bytes on every run.
TEST(ConvertCommandTest, FilesEncodedOnSeveralThreadsDecodeWholeAndTheSameEachTime)
{
    TempDir dir;
    const fs::path novel = dir / "novel.txt";
    // Three chapters of 8 lines with 35 characters each, 840 characters besides the headings,
    // which must give more than a minute of speech.
    std::u16string text;
    for (const char16_t* heading : {u"第一回", u"第二回", u"第三回"}) {
        text += std::u16string(heading) + u"\n";
        for (int i = 0; i < 8; ++i)
            text += u"滚滚长江东逝水，浪花淘尽英雄。是非成败转头空，青山依旧在，几度夕阳红。\n";
    }
    WriteBytes(novel, Utf16ToUtf8(text));
    // Each in a folder of its own, as a file's name is its title.
    auto convert = [&](const std::string& folder, const std::string& extension, const std::string& jobs) {
        const fs::path out = dir / folder / ("novel" + extension);
        fs::create_directories(out.parent_path());
        const ProcessResult run = Cli({"convert", "-q", "--jobs", jobs, novel.string(), "-o", out.string()});
        // Not an assertion that stops: those return without a value, which a lambda returning a
        // path does not allow.
        EXPECT_EQ(run.exitStatus, 0) << out << ": " << run.err;
        return out;
    };
    // The WAV file is the measure for the length, as it is not among the types encoded in runs.
    const WavInfo wav = ReadWav(convert("wav", ".wav", "2"));
    ASSERT_TRUE(wav.opened);
    // More than 60 s in runs of about 15 s means at least three joins; a shorter text might be
    // encoded in one run and test none.
    ASSERT_GT(wav.seconds, 60.0) << "several runs";
    const struct {
        const char* extension;
        double frameSeconds;  // one frame of the codec: how far the length may be off
    } types[] = {{".mp3", 576.0 / 22050}, {".opus", 0.12}, {".m4b", 1024.0 / 22050}};
    for (const auto& type : types) {
        const fs::path first = convert("first", type.extension, "2");
        const fs::path second = convert("second", type.extension, "2");
        const fs::path one = convert("one", type.extension, "1");
        // Only runs with the same number of jobs are compared byte for byte; the file made with
        // one job serves for the chapter times below.
        EXPECT_EQ(ReadBytes(first), ReadBytes(second)) << type.extension;
        // One frame of difference is allowed over the whole file, so a frame lost at every join
        // shows: three MP3 frames are 0.078 s, against the 0.026 s permitted.
        EXPECT_NEAR(DecodedSeconds(first), wav.seconds, type.frameSeconds) << type.extension;
        const auto chapters = ChaptersOf(first);
        const auto oneThread = ChaptersOf(one);
        ASSERT_EQ(chapters.size(), 3u) << type.extension;
        // Both lists must have the same size before the loop, which indexes the second by the
        // first.
        ASSERT_EQ(chapters.size(), oneThread.size()) << type.extension;
        for (std::size_t k = 0; k < chapters.size(); ++k)
            EXPECT_NEAR(chapters[k].first, oneThread[k].first, 0.02) << type.extension << " chapter " << k;
    }
}
