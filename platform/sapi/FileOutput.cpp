/*
 * Owns the descriptor of one output file and turns system call failures into statuses. Append
 * writes at the tracked end through WriteAt, while WriteAt alone can replace earlier bytes and
 * leaves the size as it is.
 */
#include "platform/sapi/FileOutput.h"

#include "platform/base/LockedFile.h"
#include "platform/com/WinError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sapi {

FileOutput::~FileOutput()
{
    Close();
}

HRESULT FileOutput::Create(const std::string& path)
{
    int error = 0;
    m_fd = CreateLockedFile(path, error);
    // When a file is being created, ENOENT points to a missing folder, so it becomes a path error
    // instead of the general mapping's missing file.
    if (m_fd < 0)
        return error == ENOENT ? HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) : HResultFromErrno(error);
    m_path = path;
    m_size = 0;
    return S_OK;
}

HRESULT FileOutput::Append(const void* data, std::size_t bytes)
{
    if (HRESULT hr = WriteAt(m_size, data, bytes); FAILED(hr))
        return hr;
    // The size grows only after the whole block is written, so a failed Append leaves the end
    // where it was.
    m_size += bytes;
    return S_OK;
}

HRESULT FileOutput::WriteAt(std::uint64_t offset, const void* data, std::size_t bytes)
{
    const auto* next = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t written = ::pwrite(m_fd, next, bytes, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure too, or the loop could spin forever; passing 0
        // makes it a write fault.
        if (written <= 0)
            return HResultFromErrno(written < 0 ? errno : 0);
        next += written;
        offset += static_cast<std::uint64_t>(written);
        bytes -= static_cast<std::size_t>(written);
    }
    return S_OK;
}

HRESULT FileOutput::Close()
{
    if (m_fd < 0)
        return S_OK;
    const int fd = m_fd;
    // Cleared before closing, so a second Close, such as the destructor's, cannot close a
    // descriptor number that has since been reused.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return HResultFromErrno(errno);
    return S_OK;
}

void FileOutput::Discard()
{
    Close();
    // The path is set only once Create succeeds, so after a failed first Create nothing is
    // removed.
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

}  // namespace sapi
