#include "convert/job/Playlist.h"

#include "convert/job/SmallFile.h"

#include "platform/base/OneLine.h"
#include "platform/base/PathText.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <cmath>

namespace {

// A file's entry: its name as it is when that is UTF-8 without control
// characters; otherwise (a name whose bytes are not UTF-8, or that holds a
// line break) every byte but the unreserved ones percent-encoded, as in a
// URI, which players read.
std::string EntryName(const std::u16string& fileName)
{
    const std::string bytes = PathFromUtf16(fileName);
    std::u16string asText;
    if (Utf8ToUtf16(bytes, asText) && std::none_of(asText.begin(), asText.end(), IsControlOrSeparator))
        return bytes;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

}  // namespace

std::string PlaylistText(const std::vector<PlaylistEntry>& entries)
{
    std::string text = "#EXTM3U\n";
    for (const PlaylistEntry& entry : entries) {
        text += "#EXTINF:" + std::to_string(std::lround(entry.seconds)) + "," + Utf16ToUtf8(AsOneLine(entry.title)) + "\n";
        text += EntryName(entry.fileName) + "\n";
    }
    return text;
}

engine::Result<> WritePlaylist(const std::u16string& path, const std::vector<PlaylistEntry>& entries)
{
    return WriteSmallFile(path, PlaylistText(entries), FilePlace::InFolder);
}
