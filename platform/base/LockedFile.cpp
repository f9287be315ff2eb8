#include "platform/base/LockedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int CreateLockedFile(const std::string& path, int& error, bool readable)
{
    // Not O_TRUNC: the file is emptied only once it is ours.
    const int fd = ::open(path.c_str(), (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return -1;
    }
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
