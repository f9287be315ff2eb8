/*
 * Translates failures between errno values, Windows error codes and HRESULTs, as pure functions
 * that keep no state.
 */
#include "platform/com/WinError.h"

#include <cerrno>

LONG Win32ErrorFromErrno(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;  // as Windows refuses to open a folder as a file
    case EEXIST: return ERROR_FILE_EXISTS;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_NAME;  // a name the file system does not take
    case EIO:
    case ENXIO:
    case ENODEV: return ERROR_IO_DEVICE;
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    default: return ERROR_GEN_FAILURE;
    }
}

HRESULT HResultFromErrno(int error)
{
    // Zero must be replaced here: Win32ErrorFromErrno(0) gives ERROR_SUCCESS, which would turn
    // into S_OK and make a failed call look successful.
    return HRESULT_FROM_WIN32(error == 0 ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(error));
}

LONG Win32ErrorFromStatus(HRESULT status)
{
    const auto code = static_cast<DWORD>(status);
    const DWORD facility = (code >> 16) & 0x1FFF;
    constexpr DWORD kStorage = 3;
    constexpr DWORD kWin32 = 7;
    // ERROR_SUCCESS here means that the status carries no Windows code, not that it succeeded:
    // E_FAIL (0x80004005) has facility 0 and ends here.
    if (!FAILED(status) || (facility != kWin32 && facility != kStorage))
        return ERROR_SUCCESS;
    // For example 0x80070050 has facility 7 and low word 0x50, so the result is 80,
    // ERROR_FILE_EXISTS.
    return static_cast<LONG>(code & 0xFFFF);
}
