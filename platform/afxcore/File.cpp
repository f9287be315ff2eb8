/*
 * Wraps a POSIX file descriptor and reports failures in Windows terms. An errno value becomes a
 * Windows error code, then a CFileException cause, and the cause selects the message text from the
 * string table. Open returns FALSE on failure, while the constructor, reads, size queries and
 * Close throw. A negative m_fd means that no file is open; the destructor and Close check for it
 * before closing.
 */
#include "platform/afxcore/File.h"

#include "platform/afxcore/AfxRes.h"
#include "platform/afxcore/Resources.h"
#include "platform/base/PathText.h"
#include "platform/com/WinError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFileException::CFileException(int cause, LONG lOsError, LPCWSTR lpszFileName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName)
{
}

UINT CFileException::MessageIdForCause(int cause)
{
    // Indexed by CFileException::Cause, so the entries must stay in the enum's order: diskFull has
    // value 13 and picks AFX_IDP_FILE_DISKFULL. Causes outside the table get the generic message.
    static constexpr UINT ids[] = {
        AFX_IDP_FILE_NONE,          AFX_IDP_FILE_GENERIC,     AFX_IDP_FILE_NOT_FOUND, AFX_IDP_FILE_BAD_PATH,
        AFX_IDP_FILE_TOO_MANY_OPEN, AFX_IDP_FILE_ACCESS_DENIED, AFX_IDP_FILE_INVALID_FILE,
        AFX_IDP_FILE_REMOVE_CURRENT, AFX_IDP_FILE_DIR_FULL,   AFX_IDP_FILE_BAD_SEEK,  AFX_IDP_FILE_HARD_IO,
        AFX_IDP_FILE_SHARING,       AFX_IDP_FILE_LOCKING,     AFX_IDP_FILE_DISKFULL,  AFX_IDP_FILE_EOF,
    };
    return cause >= 0 && cause < static_cast<int>(std::size(ids)) ? ids[cause] : AFX_IDP_FILE_GENERIC;
}

BOOL CFileException::GetErrorMessage(CString& message) const
{
    const WCHAR* pattern = AfxFindResourceString(MessageIdForCause(m_cause));
    if (!pattern)
        pattern = AfxFindResourceString(AFX_IDP_FILE_GENERIC);
    message.Empty();
    // %1 stands for the file's path.
    for (const WCHAR* p = pattern ? pattern : u""; *p; ++p) {
        // Looking at p[1] stays inside the text, because p[0] is not the terminator.
        if (p[0] == u'%' && p[1] == u'1') {
            message += m_strFileName;
            ++p;
        } else {
            message += *p;
        }
    }
    return TRUE;
}

// Several codes share one cause, so the exact code survives only in m_lOsError.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS: return accessDenied;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return hardIO;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

CFile::CFile(LPCWSTR lpszFileName, UINT nOpenFlags)
{
    // A failed Open leaves m_fd at -1, so throwing here leaks no descriptor, although the
    // destructor does not run for an object whose constructor threw.
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        throw error;
}

CFile::~CFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

BOOL CFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Stored before the attempt, so that an error can name the path.
    m_strFileName = lpszFileName;
    int flags = O_CLOEXEC;
    switch (nOpenFlags & 0x3) {
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    // modeNoTruncate matters only together with modeCreate, where it keeps an existing file's
    // contents.
    if (nOpenFlags & modeCreate)
        flags |= O_CREAT | ((nOpenFlags & modeNoTruncate) ? 0 : O_TRUNC);

    int osError = 0;
    // Opening never waits: a pipe with no writer would otherwise block here.
    // Reads and writes wait as usual once it is open.
    m_fd = ::open(PathFromUtf16(m_strFileName.Str()).c_str(), flags | O_NONBLOCK, 0666);
    if (m_fd < 0) {
        // Saved at once, before a later call can overwrite errno.
        osError = errno;
    } else {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        // A folder is not a file: Windows refuses to open one as a file with
        // "access denied", and so does this platform.
        struct stat info {};
        if (::fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            osError = EISDIR;
        }
    }
    if (m_fd >= 0)
        return TRUE;
    if (pError) {
        const LONG win32Error = Win32ErrorFromErrno(osError);
        pError->m_cause = CFileException::OsErrorToException(win32Error);
        pError->m_lOsError = win32Error;
        pError->m_strFileName = m_strFileName;
    }
    return FALSE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, lpBuf, nCount);
        if (got >= 0)
            return static_cast<UINT>(got);
        // A signal that interrupts the wait before any data arrives is not a failure, so the read
        // is repeated. A short read is returned as it is; callers that need exactly nCount bytes
        // must loop.
        if (errno != EINTR)
            ThrowOsError(errno);
    }
}

bool CFile::IsRegularFile() const
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        ThrowOsError(errno);
    return S_ISREG(info.st_mode);
}

ULONGLONG CFile::GetLength() const
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        ThrowOsError(errno);
    return static_cast<ULONGLONG>(info.st_size);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before closing: if the close fails and throws, the destructor must not close the
    // same number again, since another open may have been given it by then.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowOsError(errno);
}

void CFile::ThrowOsError(int osError) const
{
    const LONG win32Error = Win32ErrorFromErrno(osError);
    AfxThrowFileException(CFileException::OsErrorToException(win32Error), win32Error, m_strFileName);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCWSTR lpszFileName)
{
    throw CFileException(cause, lOsError, lpszFileName);
}

// Makes one level only, as mkdir fails when a parent folder is missing. The second argument is
// ignored.
BOOL CreateDirectoryW(LPCWSTR lpPathName, void*)
{
    return lpPathName && ::mkdir(PathFromUtf16(lpPathName).c_str(), 0777) == 0;
}
