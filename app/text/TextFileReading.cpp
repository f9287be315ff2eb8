#include "app/text/TextFileReading.h"

#include "app/text/FileContent.h"
#include "app/text/TextFileDecoding.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Problem = TextFileRead::Problem;

// Reads to the end, refusing at the limit; `interrupted` is asked while a
// descriptor that can wait (a pipe) has nothing.
Problem ReadAll(int fd, std::string& bytes, int& error, const std::function<bool()>& interrupted)
{
    char buffer[65536];
    for (;;) {
        if (interrupted) {
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, 100);
            if (interrupted())
                return Problem::Interrupted;
            if (polled == 0 || (polled < 0 && errno == EINTR))
                continue;
        }
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return Problem::None;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return Problem::CannotRead;
        }
        // A file that grows while it is read is refused at the limit, like
        // one that was too large at once.
        if (bytes.size() + static_cast<std::size_t>(count) > kMaxTextFileBytes)
            return Problem::TooLarge;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// Decodes what was read, unless it is plainly not text.
void Decode(const std::string& bytes, TextFileRead& read)
{
    switch (ContentOf(bytes)) {
    case FileContent::Binary: read.problem = Problem::NotText; return;
    case FileContent::Epub: read.problem = Problem::Epub; return;
    case FileContent::Text: break;
    }
    read.text = DecodeTextFile(bytes);
}

}  // namespace

TextFileRead ReadTextFile(const std::string& path)
{
    TextFileRead read;
    // Without O_NONBLOCK, opening a pipe nobody writes to would wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        read.problem = Problem::CannotRead;
        read.error = errno;
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        read.problem = Problem::CannotRead;
        read.error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        read.problem = Problem::CannotRead;
        read.error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        read.problem = Problem::NotRegular;
    } else if (static_cast<std::uint64_t>(info.st_size) > kMaxTextFileBytes) {
        read.problem = Problem::TooLarge;
    } else {
        std::string bytes;
        read.problem = ReadAll(fd, bytes, read.error, nullptr);
        if (read.problem == Problem::None) {
            read.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
            Decode(bytes, read);
        }
    }
    ::close(fd);
    return read;
}

TextFileRead ReadTextStream(int fd, const std::function<bool()>& interrupted)
{
    TextFileRead read;
    std::string bytes;
    read.problem = ReadAll(fd, bytes, read.error, interrupted);
    if (read.problem == Problem::None)
        Decode(bytes, read);
    return read;
}
