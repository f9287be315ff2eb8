#include "platform/base/LockedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether what stands at `path` may be opened as a file to write: nothing
// yet, or a regular file (through a link only where links are followed). A
// folder is left to the open, which refuses it as the system does.
bool MayOpen(const std::string& path, FilePlace place)
{
    struct stat info {};
    const int found = place == FilePlace::Named ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    return found != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
}

}  // namespace

int CreateLockedFile(const std::string& path, int& error, bool readable, FilePlace place)
{
    if (place == FilePlace::NewInFolder && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        return -1;
    }
    // Checked first, so that nothing else is opened at all; the descriptor is
    // checked again, as the name may change in between.
    if (!MayOpen(path, place)) {
        error = kNotRegularFile;
        return -1;
    }
    // Not O_TRUNC: the file is emptied only once it is ours. O_NONBLOCK: a
    // pipe put in its place must not hold the open until someone reads it.
    int flags = (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    if (place != FilePlace::Named)
        flags |= O_NOFOLLOW;
    if (place == FilePlace::NewInFolder)
        flags |= O_EXCL;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // ELOOP: a link where none is followed; ENXIO: a pipe or socket
        // nobody reads.
        error = errno == ENXIO || (errno == ELOOP && place != FilePlace::Named) ? kNotRegularFile : errno;
        return -1;
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        error = known ? kNotRegularFile : errno;
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A lock of the open file itself, not of the process: two saves of one
    // program exclude each other as two programs do.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
        ::close(fd);
        error = EBUSY;
        return -1;
    }
    if (::ftruncate(fd, 0) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}
