/*
 * Turns file tags into name and value pairs in a fixed order, through one helper that drops empty
 * values.
 */
#include "platform/sapi/VorbisComments.h"

#include "platform/base/Utf.h"

namespace sapi {

std::vector<std::pair<std::string, std::string>> VorbisComments(const AudioFileTags& tags)
{
    std::vector<std::pair<std::string, std::string>> comments;
    auto add = [&](const char* name, const std::string& value) {
        if (!value.empty())
            comments.emplace_back(name, value);
    };
    add("TITLE", Utf16ToUtf8(tags.title));
    add("ALBUM", Utf16ToUtf8(tags.album));
    add("ARTIST", Utf16ToUtf8(tags.artist));
    // The total depends on the track: 0 of 12 adds neither, 3 of 0 adds only TRACKNUMBER.
    if (tags.track > 0) {
        add("TRACKNUMBER", std::to_string(tags.track));
        if (tags.trackTotal > 0)
            add("TRACKTOTAL", std::to_string(tags.trackTotal));
    }
    return comments;
}

}  // namespace sapi
