/*
 * Fills in chapter times inside comments that were written before the audio was known.
 * ChapterComments makes a zero time and a title for each chapter, CommentChapters counts frames as
 * the audio goes by, and WriteInto completes the list of starts and hands it to WriteChapterTimes.
 * That function finds each time by its key and overwrites it in place. This works only because
 * ChapterTime returns the same number of characters for every value and the comments stay in
 * chapter order.
 */
#include "engine/files/ChapterMarks.h"

#include "engine/files/ByteFile.h"
#include "platform/base/OneLine.h"
#include "platform/base/Utf.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace engine {

namespace {

// Keys count from 1, so index 0 gives CHAPTER001. Three digits is the least width: index 999 gives
// CHAPTER1000.
std::string ChapterKey(std::size_t index)
{
    char key[32];
    std::snprintf(key, sizeof key, "CHAPTER%03zu", index + 1);
    return key;
}

// Where a file's header bytes lie: the file as it is for FLAC, the bodies of
// its pages one after another for Ogg.
struct Stretch {
    std::size_t streamOffset;  // within the joined bodies
    std::size_t fileOffset;    // within the bytes read
    std::size_t length;
    std::size_t page;          // the page it is the body of
};

// Header and body lie back to back, so the body begins at start + headerLength.
struct OggPage {
    std::size_t start;
    std::size_t headerLength;
    std::size_t bodyLength;
};

// The pages wholly inside `bytes`, and their bodies as stretches of one stream.
void ReadPages(const std::vector<unsigned char>& bytes, std::vector<OggPage>& pages, std::vector<Stretch>& stretches)
{
    std::size_t at = 0;
    std::size_t stream = 0;
    // An Ogg page header has 27 fixed bytes, the last being the number of segments, followed by
    // one length byte for each. Segments of 255 and 10 bytes give a 29-byte header and a 265-byte
    // body. A page cut short by the end of the bytes read ends the loop and is left out.
    while (at + 27 <= bytes.size() && std::memcmp(&bytes[at], "OggS", 4) == 0) {
        const std::size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            break;
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s)
            body += bytes[at + 27 + s];
        const std::size_t header = 27 + segments;
        if (at + header + body > bytes.size())
            break;
        pages.push_back({at, header, body});
        stretches.push_back({stream, at + header, body, pages.size() - 1});
        stream += body;
        at += header + body;
    }
}

}  // namespace

std::vector<std::uint64_t> StartsOfEveryChapter(std::vector<std::uint64_t> starts, std::size_t chapters,
                                                std::uint64_t endFrame)
{
    // Surplus starts are dropped, missing ones become the end, and late ones are pulled back to
    // it. Starts 0 and 500 for three chapters in 400 frames become 0, 400, 400.
    starts.resize(std::min(starts.size(), chapters));
    while (starts.size() < chapters)
        starts.push_back(endFrame);
    for (std::uint64_t& start : starts)
        start = std::min(start, endFrame);
    return starts;
}

std::string ChapterTime(std::uint64_t frame, unsigned rate)
{
    constexpr std::uint64_t kLargest = ((99 * 60 + 59) * 60 + 59) * 1000ull + 999;
    // At 48000 frames a second, frame 2992560 is 62345 ms, written 00:01:02.345. The cap keeps the
    // hours to two digits, and a rate of zero gives time zero instead of a division by zero.
    const std::uint64_t ms = rate ? std::min<std::uint64_t>(frame * 1000 / rate, kLargest) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", static_cast<unsigned>(ms / 3600000),
                  static_cast<unsigned>(ms / 60000 % 60), static_cast<unsigned>(ms / 1000 % 60),
                  static_cast<unsigned>(ms % 1000));
    return text;
}

std::vector<std::pair<std::string, std::string>> ChapterComments(const std::vector<std::u16string>& titles)
{
    std::vector<std::pair<std::string, std::string>> comments;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // The time goes before the title and chapters go in rising order; WriteChapterTimes
        // searches forward only and relies on this.
        comments.emplace_back(ChapterKey(i), ChapterTime(0, 1));
        comments.emplace_back(ChapterKey(i) + "NAME", Utf16ToUtf8(AsOneLine(titles[i])));
    }
    return comments;
}

Result<> WriteChapterTimes(ByteFile& file, CommentContainer container, std::span<const std::uint64_t> starts,
                           unsigned rate, std::size_t commentBytes)
{
    if (starts.empty())
        return {};
    // The comments come before the audio; what is read holds all of them.
    std::vector<unsigned char> bytes(
        static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), (1u << 20) + 2 * commentBytes)));
    if (Result<> read = file.ReadAt(0, bytes.data(), bytes.size()); !read.Ok())
        return read;

    std::vector<OggPage> pages;
    std::vector<Stretch> stretches;
    if (container == CommentContainer::Ogg)
        ReadPages(bytes, pages, stretches);
    else
        stretches.push_back({0, 0, bytes.size(), 0});
    // Bodies are joined because a comment may run across a page boundary, where the next page's
    // header would break up a match in the raw bytes.
    std::vector<unsigned char> stream;
    for (const Stretch& s : stretches)
        stream.insert(stream.end(), bytes.begin() + static_cast<long>(s.fileOffset),
                      bytes.begin() + static_cast<long>(s.fileOffset + s.length));

    // Each comment is its length (32 bits, little-endian) and "NAME=value";
    // matching the length too keeps a title that quotes a key from counting.
    std::set<std::size_t> changedPages;
    std::size_t from = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::string value = ChapterTime(starts[i], rate);
        const std::string comment = ChapterKey(i) + "=";
        // For CHAPTER001= and a twelve-character time this is 11 + 12 = 23, so the pattern starts
        // with the bytes 17 00 00 00 in hex. It is the length already stored, since the time keeps
        // its size.
        const std::uint32_t length = static_cast<std::uint32_t>(comment.size() + value.size());
        std::string pattern = {static_cast<char>(length & 0xff), static_cast<char>(length >> 8 & 0xff),
                               static_cast<char>(length >> 16 & 0xff), static_cast<char>(length >> 24)};
        pattern += comment;
        const auto found = std::search(stream.begin() + static_cast<long>(from), stream.end(), pattern.begin(),
                                       pattern.end(), [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
        // Nothing has been written to the file yet, so a missing key leaves all its times as they
        // were.
        if (found == stream.end())
            return Error{Failure::Failed};
        const std::size_t valueAt = static_cast<std::size_t>(found - stream.begin()) + pattern.size();
        for (std::size_t k = 0; k < value.size(); ++k) {
            const std::size_t at = valueAt + k;
            // Looked up for each character, since a time may begin in one page and end in the
            // next; both pages are then marked as changed.
            const auto s = std::find_if(stretches.begin(), stretches.end(), [&](const Stretch& st) {
                return at >= st.streamOffset && at < st.streamOffset + st.length;
            });
            bytes[s->fileOffset + (at - s->streamOffset)] = static_cast<unsigned char>(value[k]);
            changedPages.insert(s->page);
        }
        // The next search starts after this time, so it cannot match anything earlier.
        from = valueAt + value.size();
    }

    if (container == CommentContainer::Flac)
        return file.WriteAt(0, bytes.data(), bytes.size());
    for (const std::size_t index : changedPages) {
        const OggPage& p = pages[index];
        // The page points into the bytes read, so the new checksum lands in the header that is
        // written back next. It covers header and body, and so must be set after all the times on
        // the page are in.
        ogg_page page{&bytes[p.start], static_cast<long>(p.headerLength), &bytes[p.start + p.headerLength],
                      static_cast<long>(p.bodyLength)};
        ogg_page_checksum_set(&page);
        if (Result<> written = file.WriteAt(p.start, &bytes[p.start], p.headerLength + p.bodyLength); !written.Ok())
            return written;
    }
    return {};
}

CommentChapters::CommentChapters(std::size_t chapters, const std::vector<std::pair<std::string, std::string>>& comments)
    : m_chapters(chapters)
{
    for (const auto& [name, value] : comments)
        m_commentBytes += 4 + name.size() + 1 + value.size();
}

Result<> CommentChapters::WriteInto(ByteFile& file, CommentContainer container,
                                    const std::vector<std::uint64_t>& starts, unsigned rate) const
{
    if (m_chapters == 0)
        return {};
    // The frames counted so far are taken as the end of the audio, so all of them must have gone
    // through Count first, or later starts would be pulled back too far.
    return WriteChapterTimes(file, container, StartsOfEveryChapter(starts, m_chapters, m_frames), rate,
                             m_commentBytes);
}

}  // namespace engine
