// An audiobook as a player shows it, made by tembrix-cli convert: the cover
// (beside a text file, named by --cover, or an EPUB book's own) in every type
// with tags, read back by FFmpeg to its bytes; the book's title and author
// from the text's head in the tags and the chapters; and the covers that
// cannot be used left out with a warning, never failing the conversion.

#include "support/Audio.h"
#include "support/CliRunner.h"
#include "support/Corpus.h"
#include "support/EpubBooks.h"
#include "support/Process.h"

#include <gtest/gtest.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string kBook = "书名：三国演义\n作者：罗贯中\n\n第一回 宴桃园\n滚滚长江东逝水。\n第二回 斩黄巾\n浪花淘尽英雄。\n";

}  // namespace

TEST(BookTagsTest, EveryTaggedTypeCarriesTheCoverTitleAndAuthor)
{
    TempDir dir;
    WriteBytes(dir / "三国.txt", kBook);
    const std::string jpeg = MakeTestPicture(dir / "三国.jpg");
    const std::string png = MakeTestPicture(dir / "other.png");
    const std::string text = (dir / "三国.txt").string();
    for (const char* type : {"mp3", "opus", "ogg", "flac", "m4b"}) {
        const fs::path file = dir / (std::string("book.") + type);
        const ProcessResult converted = Cli({"convert", text, "-o", file.string()});
        ASSERT_EQ(converted.exitStatus, 0) << type << ": " << converted.err;
        EXPECT_EQ(Contains(converted.err, "the cover of " + text + " is " + (dir / "三国.jpg").string()), "") << type;
        const auto probed = ProbedTags(file);
        EXPECT_EQ(probed.at("codec"), "mjpeg") << type;
        EXPECT_TRUE(AttachedPicture(file) == jpeg) << type << ": the cover's own bytes";
        EXPECT_EQ(probed.count("title") ? probed.at("title") : "", "三国演义") << type;
        EXPECT_EQ(probed.count("album") ? probed.at("album") : "", "三国演义") << type;
        EXPECT_EQ(probed.count("artist") ? probed.at("artist") : "", "罗贯中") << type;
        EXPECT_EQ(probed.count("comment") ? probed.at("comment") : "", "中文（普通话）") << type;
        // The opening holds only the book's names: its chapter is the book's.
        const auto chapters = ChaptersOf(file);
        ASSERT_EQ(chapters.size(), 3u) << type;
        EXPECT_EQ(chapters[0].second, "三国演义") << type;
        EXPECT_EQ(chapters[1].second, "第一回 宴桃园") << type;
    }

    // --cover over the one beside it, in every file of a split; --title and
    // --author over the head's lines.
    const ProcessResult split = Cli({"convert", text, "--chapters", "--type", "mp3", "--cover",
                                     (dir / "other.png").string(), "--title", "演义", "--author", "罗本", "-o",
                                     (dir / "split").string()});
    ASSERT_EQ(split.exitStatus, 0) << split.err;
    for (int number = 1; number <= 3; ++number) {
        const fs::path file = dir / "split" / ("split" + std::to_string(number) + ".mp3");
        const auto probed = ProbedTags(file);
        EXPECT_EQ(probed.at("codec"), "png") << number;
        EXPECT_TRUE(AttachedPicture(file) == png) << number;
        EXPECT_EQ(probed.at("album"), "演义") << number;
        EXPECT_EQ(probed.at("artist"), "罗本") << number;
    }
    const ProcessResult none = Cli({"convert", text, "--no-cover", "-o", (dir / "none.m4b").string()});
    ASSERT_EQ(none.exitStatus, 0) << none.err;
    EXPECT_EQ(ProbedTags(dir / "none.m4b").at("codec"), "none");
}

TEST(BookTagsTest, AnEpubsOwnCoverIsUsedAndOneThatCannotBeIsLeftOut)
{
    TempDir dir;
    const std::string jpeg = MakeTestPicture(dir / "cover.jpg");
    std::string damaged = jpeg.substr(0, jpeg.size() / 3);
    const std::string huge = jpeg.substr(0, 4) + std::string(30 << 20, '\0');
    auto book = [&](const std::string& coverItem, const std::string& metadata, const std::string& coverBytes) {
        return Archive(dir, {{"mimetype", "application/epub+zip"},
                             {"META-INF/container.xml", kContainer},
                             {"OEBPS/content.opf",
                              Package(R"(<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>)" +
                                          coverItem,
                                      R"(<itemref idref="c1"/>)", metadata)},
                             {"OEBPS/c1.xhtml", Chapter("<p>滚滚长江东逝水。</p>")},
                             {"OEBPS/images/cover.jpg", coverBytes}});
    };
    const std::string epub3Item = R"(<item id="img" href="images/cover.jpg" media-type="image/jpeg" properties="cover-image"/>)";
    const std::string epub2Item = R"(<item id="img" href="images/cover.jpg" media-type="image/jpeg"/>)";
    const std::string epub2Meta = R"(<meta name="cover" content="img"/>)";
    const struct {
        const char* name;
        std::string bytes;
        std::string warning;  // empty when the cover is used
    } rows[] = {
        {"epub3", book(epub3Item, "", jpeg), ""},
        {"epub2", book(epub2Item, epub2Meta, jpeg), ""},
        {"text", book(epub3Item, "", "not an image at all"), "is not a JPEG or PNG image"},
        {"damaged", book(epub3Item, "", damaged), "cannot be decoded"},
        {"huge", book(epub3Item, "", huge), "is larger than 10 MB"},
    };
    for (const auto& row : rows) {
        const fs::path epub = dir / (std::string(row.name) + ".epub");
        WriteBytes(epub, row.bytes);
        const fs::path file = dir / (std::string(row.name) + ".m4b");
        const ProcessResult converted = Cli({"convert", epub.string(), "-o", file.string()});
        ASSERT_EQ(converted.exitStatus, 0) << row.name << ": " << converted.err;
        const std::string origin = epub.string() + ": OEBPS/images/cover.jpg";
        if (row.warning.empty()) {
            EXPECT_EQ(Contains(converted.err, "is " + origin), "") << row.name;
            EXPECT_TRUE(AttachedPicture(file) == jpeg) << row.name;
        } else {
            EXPECT_EQ(Contains(converted.err, "warning: the cover " + origin + " " + row.warning), "") << row.name;
            EXPECT_EQ(ProbedTags(file).at("codec"), "none") << row.name;
        }
        EXPECT_EQ(ProbedTags(file).at("title"), "三国演义") << row.name;
    }
    // A cover named on the command line that is not there: said even with --quiet.
    const ProcessResult missing = Cli({"convert", "-q", (dir / "epub3.epub").string(), "--cover",
                                       (dir / "missing.jpg").string(), "-o", (dir / "missing.mp3").string()});
    EXPECT_EQ(missing.exitStatus, 0);
    EXPECT_EQ(Contains(missing.err, "the cover " + (dir / "missing.jpg").string() + " cannot be read"), "");
    EXPECT_EQ(ProbedTags(dir / "missing.mp3").at("codec"), "none");
}
