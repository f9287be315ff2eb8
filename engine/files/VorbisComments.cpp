/*
 * Turns a file's tags into name and value pairs, packs a cover picture into one further pair, and
 * hashes the tag pairs into a stream number. The hash builds the pairs afresh, so changing a name,
 * a text or their order changes the number; the cover has no part in it.
 */
#include "engine/files/VorbisComments.h"

#include "engine/files/ChapterMarks.h"

extern "C" {
#include <libavutil/base64.h>
}

#include "platform/base/OneLine.h"
#include "platform/base/Utf.h"

#include <cstring>

namespace engine {

std::vector<std::pair<std::string, std::string>> VorbisComments(const AudioFileTags& tags)
{
    std::vector<std::pair<std::string, std::string>> comments;
    auto add = [&](const char* name, const std::string& value) {
        if (!value.empty())
            comments.emplace_back(name, value);
    };
    add("TITLE", Utf16ToUtf8(AsOneLine(tags.title)));
    add("ALBUM", Utf16ToUtf8(AsOneLine(tags.album)));
    add("ARTIST", Utf16ToUtf8(AsOneLine(tags.artist)));
    // A total counts only beside a track number: track 0 of 12 adds neither, track 3 of 0 only the
    // number.
    if (tags.track > 0) {
        add("TRACKNUMBER", std::to_string(tags.track));
        if (tags.trackTotal > 0)
            add("TRACKTOTAL", std::to_string(tags.trackTotal));
    }
    add("COMMENT", Utf16ToUtf8(AsOneLine(tags.comment)));
    add("GENRE", Utf16ToUtf8(AsOneLine(tags.genre)));
    for (auto& chapter : ChapterComments(tags.chapterTitles))
        comments.push_back(std::move(chapter));
    return comments;
}

std::pair<std::string, std::string> CoverComment(const CoverImage& cover)
{
    const std::string body = FlacPictureBody(cover);
    // The macro's size includes the closing zero: a 4-byte body gets 9 bytes for 8 characters, and
    // the resize below drops the ninth.
    std::string text(AV_BASE64_SIZE(body.size()), '\0');
    av_base64_encode(text.data(), static_cast<int>(text.size()), reinterpret_cast<const std::uint8_t*>(body.data()),
                     static_cast<int>(body.size()));
    text.resize(std::strlen(text.c_str()));
    return {"METADATA_BLOCK_PICTURE", text};
}

}  // namespace engine

namespace engine {

std::uint32_t OggSerialNumber(const AudioFileTags& tags)
{
    // FNV-1a over the comments: the same on every machine and every run.
    std::uint32_t hash = 2166136261u;
    // The newline after each part keeps "AB", "C" apart from "A", "BC".
    for (const auto& [name, value] : VorbisComments(tags))
        for (const std::string& part : {name, value})
            for (const char c : part + '\n') {
                // Without the cast, UTF-8 bytes above 0x7F would sign-extend where char is signed,
                // giving another number there.
                hash ^= static_cast<unsigned char>(c);
                hash *= 16777619u;
            }
    return hash;
}

}  // namespace engine
