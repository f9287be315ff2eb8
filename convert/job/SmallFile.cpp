#include "convert/job/SmallFile.h"

#include "engine/files/ByteFile.h"
#include "platform/base/PathText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

engine::Result<> WriteAll(int fd, std::string_view bytes, const std::string& file)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return engine::Error::FromErrno(written < 0 ? errno : 0, file);
        done += static_cast<std::size_t>(written);
    }
    return {};
}

}  // namespace

std::u16string TemporaryPathOf(const std::u16string& path)
{
    return path + u".new";
}

engine::Result<> WriteSmallFile(const std::u16string& path, std::string_view bytes, FilePlace place, bool synced)
{
    const std::string file = PathFromUtf16(path);
    // A synced file is written beside and then put in place, so that a power
    // cut leaves either the old file or the new one, never half of one. The
    // file beside is the program's own: made anew whatever stood there. The
    // rename replaces what stands at the name, a link too, and follows none.
    const std::string written = synced ? PathFromUtf16(TemporaryPathOf(path)) : file;
    int error = 0;
    const int fd = CreateLockedFile(written, error, false, synced ? FilePlace::NewInFolder : place);
    if (fd < 0)
        return engine::CreationError(error, written);
    engine::Result<> status = WriteAll(fd, bytes, written);
    if (status.Ok() && synced && ::fsync(fd) != 0)
        status = engine::Error::FromErrno(errno, written);
    if (::close(fd) != 0 && errno != EINTR && status.Ok())
        status = engine::Error::FromErrno(errno, written);
    if (synced) {
        if (status.Ok() && std::rename(written.c_str(), file.c_str()) != 0)
            status = engine::Error::FromErrno(errno, file);
        if (!status.Ok())
            ::unlink(written.c_str());
    }
    return status;
}

engine::Result<> SyncFile(const std::u16string& path)
{
    const std::string file = PathFromUtf16(path);
    // Neither a link nor a pipe put in the file's place is opened or waited for.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? engine::CreationError(kNotRegularFile, file) : engine::Error::FromErrno(errno, file);
    engine::Result<> status;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        status = engine::Error::FromErrno(errno, file);
    else if (!S_ISREG(info.st_mode))
        status = engine::CreationError(kNotRegularFile, file);
    else if (::fsync(fd) != 0)
        status = engine::Error::FromErrno(errno, file);
    ::close(fd);
    return status;
}
