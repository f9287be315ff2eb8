/*
 * Reads a descriptor to its end in chunks, under a size limit. ReadWholeFile opens the path,
 * checks what was opened and then hands the descriptor to ReadToEnd, which can also be called
 * alone with a callback that stops the wait.
 */
#include "platform/base/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// Appends to `bytes`, and what it already holds counts towards the limit. On any problem the
// chunks read so far stay in it.
WholeFileProblem ReadToEnd(int fd, std::uint64_t limit, std::string& bytes, int& error,
                           const std::function<bool()>& interrupted)
{
    char buffer[65536];
    for (;;) {
        if (interrupted) {
            pollfd ready{fd, POLLIN, 0};
            // Waits at most 100 ms, so the callback is asked again even when no input comes.
            const int polled = ::poll(&ready, 1, 100);
            if (interrupted())
                return WholeFileProblem::Interrupted;
            // Other poll failures fall through to read, which reports its own error.
            if (polled == 0 || (polled < 0 && errno == EINTR))
                continue;
        }
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return WholeFileProblem::None;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return WholeFileProblem::CannotRead;
        }
        // A file that grows while it is read is refused at the limit, like
        // one that was too large at once.
        if (bytes.size() + static_cast<std::size_t>(count) > limit)
            return WholeFileProblem::TooLarge;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

WholeFile ReadWholeFile(const std::string& path, std::uint64_t limit, std::string& bytes)
{
    WholeFile read;
    bytes.clear();
    // Without O_NONBLOCK, opening a pipe nobody writes to would wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        read.problem = WholeFileProblem::CannotRead;
        read.error = errno;
        return read;
    }
    // Asking the descriptor rather than the path means that the checks and the identity concern
    // the very file being read, even if the name is changed meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        read.problem = WholeFileProblem::CannotRead;
        read.error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        read.problem = WholeFileProblem::CannotRead;
        // A folder can be opened read-only, so no errno exists yet and one is set here.
        read.error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        read.problem = WholeFileProblem::NotRegular;
    } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
        read.problem = WholeFileProblem::TooLarge;
    } else {
        // The size has passed the limit check, so this never reserves more than the limit.
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        read.problem = ReadToEnd(fd, limit, bytes, read.error, nullptr);
        if (read.problem == WholeFileProblem::None)
            read.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    }
    ::close(fd);
    return read;
}
