#include "convert/job/Playlist.h"

#include "platform/base/Utf.h"
#include "platform/com/WinError.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A title is one line of the playlist: line breaks in it become spaces.
std::string OneLine(const std::u16string& text)
{
    std::string line = Utf16ToUtf8(text);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

}  // namespace

std::string PlaylistText(const std::vector<PlaylistEntry>& entries)
{
    std::string text = "#EXTM3U\n";
    for (const PlaylistEntry& entry : entries) {
        text += "#EXTINF:" + std::to_string(std::lround(entry.seconds)) + "," + OneLine(entry.title) + "\n";
        text += OneLine(entry.fileName) + "\n";
    }
    return text;
}

HRESULT WritePlaylist(const std::u16string& path, const std::vector<PlaylistEntry>& entries)
{
    const std::string text = PlaylistText(entries);
    const int fd = ::open(Utf16ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return HResultFromErrno(errno);
    HRESULT status = S_OK;
    for (std::size_t done = 0; done < text.size() && SUCCEEDED(status);) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            status = HResultFromErrno(written < 0 ? errno : 0);
        else
            done += static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0 && errno != EINTR && SUCCEEDED(status))
        status = HResultFromErrno(errno);
    return status;
}
