/*
 * Wraps one file descriptor in calls that either move all the bytes asked for or return an error.
 * Append is a WriteAt at the furthest byte written, and Reserve keeps disk room past that point
 * without changing the length. Close uses the same size to cut off unused room, so every write has
 * to go through WriteAt to be counted.
 */
#include "engine/files/ByteFile.h"

#include "platform/base/LockedFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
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
    // The path is stored only after the file was created, so Discard on a new object whose Create
    // failed removes nothing.
    m_path = path;
    m_size = 0;
    m_reserved = 0;
    m_keptRoom = false;
    return {};
}

Result<> ByteFile::Append(const void* data, std::size_t bytes)
{
    return WriteAt(m_size, data, bytes);
}

Result<> ByteFile::WriteAt(std::uint64_t offset, const void* data, std::size_t bytes)
{
    const auto* next = static_cast<const char*>(data);
    while (bytes > 0) {
        // The system may take fewer bytes than asked, so the loop goes on from where it stopped;
        // an interrupted call is simply repeated.
        const ssize_t written = ::pwrite(m_fd, next, bytes, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Error::FromErrno(written < 0 ? errno : 0, m_path);
        next += written;
        offset += static_cast<std::uint64_t>(written);
        bytes -= static_cast<std::size_t>(written);
        // Updated after every partial write, so a later failure still leaves the size at what was
        // written. Rewriting earlier bytes does not lower it.
        m_size = std::max(m_size, offset);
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
        // Zero means the file ended before the request was filled, and is reported as EIO because
        // errno is not set then.
        if (got <= 0)
            return Error::FromErrno(got < 0 ? errno : EIO, m_path);
        next += got;
        offset += static_cast<std::uint64_t>(got);
        bytes -= static_cast<std::size_t>(got);
    }
    return {};
}

Result<bool> ByteFile::Reserve(std::uint64_t end)
{
    if (end <= m_reserved)
        return true;
    // A limit on the size of files (ulimit -f) stops writes past it, but not
    // room kept beyond the end of a file.
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && end > limit.rlim_cur)
        return Error::FromErrno(EFBIG, m_path);
    // Only room not yet kept or written is asked for. With 300 bytes reserved and 500 written,
    // Reserve(400) needs no call, and Reserve(800) asks for 300 bytes from offset 500.
    const std::uint64_t from = std::max(m_reserved, m_size);
    if (end > from) {
        int kept = 0;
        do
            kept = ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(end - from));
        while (kept != 0 && errno == EINTR);
        // m_reserved stays as it was, so a later call tries again.
        if (kept != 0 && (errno == EOPNOTSUPP || errno == ENOSYS))
            return false;
        // A reservation that failed may still have kept part of the room.
        m_keptRoom = true;
        if (kept != 0)
            return Error::FromErrno(errno, m_path);
    }
    m_reserved = end;
    return true;
}

Result<> ByteFile::Close()
{
    if (m_fd < 0)
        return {};
    const int fd = m_fd;
    // Cleared before closing, so a second Close, such as the destructor's, does nothing and cannot
    // close a descriptor number since reused.
    m_fd = -1;
    // Room kept past the end stays the file's until it is cut off.
    if (m_keptRoom)
        (void)::ftruncate(fd, static_cast<off_t>(m_size));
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
