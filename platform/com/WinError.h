#pragma once
// Windows error codes, as the program and its status codes carry them, and
// the one translation of the system's errno values into them. File failures
// travel as these codes (inside a status, or in a file exception) until they
// are put into words for the user.

#include "platform/com/ComBase.h"

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_WRITE_FAULT = 29;
inline constexpr LONG ERROR_READ_FAULT = 30;
inline constexpr LONG ERROR_GEN_FAILURE = 31;
inline constexpr LONG ERROR_SHARING_VIOLATION = 32;
inline constexpr LONG ERROR_LOCK_VIOLATION = 33;
inline constexpr LONG ERROR_HANDLE_EOF = 38;
inline constexpr LONG ERROR_NOT_SUPPORTED = 50;
inline constexpr LONG ERROR_FILE_EXISTS = 80;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_DISK_FULL = 112;
inline constexpr LONG ERROR_INVALID_NAME = 123;
inline constexpr LONG ERROR_BAD_ARGUMENTS = 160;
inline constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_IO_DEVICE = 1117;

constexpr HRESULT HRESULT_FROM_WIN32(LONG error)
{
    return error <= 0 ? static_cast<HRESULT>(error) : static_cast<HRESULT>(0x80070000u | (static_cast<DWORD>(error) & 0xFFFF));
}

// The Windows error code an errno value stands for: ERROR_SUCCESS for 0, and
// ERROR_GEN_FAILURE for errors with no closer counterpart.
LONG Win32ErrorFromErrno(int error);

// A failed call's errno as a status; a failure that set no errno is a write fault.
HRESULT HResultFromErrno(int error);

// The Windows error code inside a failed status of the Win32 or storage
// facilities (whose codes are Windows error codes too), else ERROR_SUCCESS.
LONG Win32ErrorFromStatus(HRESULT status);
