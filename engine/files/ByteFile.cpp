#include "engine/files/ByteFile.h"

#include "platform/base/LockedFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

Error CreationError(int error, const std::string& path)
{
    if (error == ENOENT)
        return Error{Failure::PathNotFound, error, path, {}};
    if (error == kNotRegularFile)
        return Error{Failure::NotRegularFile, 0, path, {}};
    return Error::FromErrno(error, path);
}

ByteFile::~ByteFile()
{
    (void)Close();
}

Result<> ByteFile::Create(const std::string& path, FilePlace place)
{
    int error = 0;
    m_fd = CreateLockedFile(path, error, true, place);  // readable: chapter times are put in place at the end
    if (m_fd < 0)
        return CreationError(error, path);
    m_path = path;
    m_size = 0;
    return {};
}

Result<> ByteFile::Append(const void* data, std::size_t bytes)
{
    return WriteAt(m_size, data, bytes);
}

Result<> ByteFile::WriteAt(std::uint64_t offset, const void* data, std::size_t bytes)
{
    const auto* next = static_cast<const char*>(data);
    m_size = std::max(m_size, offset + bytes);
    while (bytes > 0) {
        const ssize_t written = ::pwrite(m_fd, next, bytes, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Error::FromErrno(written < 0 ? errno : 0, m_path);
        next += written;
        offset += static_cast<std::uint64_t>(written);
        bytes -= static_cast<std::size_t>(written);
    }
    return {};
}

Result<> ByteFile::ReadAt(std::uint64_t offset, void* data, std::size_t bytes) const
{
    auto* next = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t got = ::pread(m_fd, next, bytes, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return Error::FromErrno(got < 0 ? errno : EIO, m_path);
        next += got;
        offset += static_cast<std::uint64_t>(got);
        bytes -= static_cast<std::size_t>(got);
    }
    return {};
}

Result<> ByteFile::Close()
{
    if (m_fd < 0)
        return {};
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return Error::FromErrno(errno, m_path);
    return {};
}

void ByteFile::Discard()
{
    (void)Close();
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

}  // namespace engine
