#include "convert/job/SmallFile.h"

#include "platform/base/LockedFile.h"
#include "platform/base/PathText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

engine::Result<> WriteSmallFile(const std::u16string& path, std::string_view bytes, bool synced)
{
    const std::string file = PathFromUtf16(path);
    // A synced file is written beside and then put in place, so that a power
    // cut leaves either the old file or the new one, never half of one.
    const std::string written = synced ? file + ".new" : file;
    int error = 0;
    const int fd = CreateLockedFile(written, error);
    if (fd < 0)
        return engine::Error::FromErrno(error, written);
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
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return engine::Error::FromErrno(errno, file);
    engine::Result<> status;
    if (::fsync(fd) != 0)
        status = engine::Error::FromErrno(errno, file);
    ::close(fd);
    return status;
}
