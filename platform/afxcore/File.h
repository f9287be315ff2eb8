#pragma once
// File access with the platform's exceptions. A CFileException that leaves a
// message handler is reported by the platform: a message box with a stop icon
// and the text of the program's string table for its cause, %1 replaced by the
// path.

#include "platform/afxcore/CString.h"

class CException {
public:
    virtual ~CException() = default;
    virtual BOOL GetErrorMessage(CString& message) const = 0;
    // Shows the message in a message box; returns the box's result. Defined
    // by the dialog platform, which shows message boxes.
    int ReportError(UINT nType = 0x10 /* MB_ICONSTOP */) const;
};

class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(int cause = none, LONG lOsError = -1, LPCWSTR lpszFileName = nullptr);

    int m_cause;
    LONG m_lOsError;  // the Windows error code of the failed call (see platform/com/WinError.h)
    CString m_strFileName;

    BOOL GetErrorMessage(CString& message) const override;

    // The cause for a Windows error code.
    static int OsErrorToException(LONG lOsError);
    // The string-table id of the message for a cause.
    static UINT MessageIdForCause(int cause);
};

// Throws the file exception for a cause, the Windows error code behind it and
// the file's path.
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCWSTR lpszFileName = nullptr);

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };

    CFile() = default;
    // Opens the file or throws CFileException. Share flags have no meaning on
    // this platform, which has no share modes.
    CFile(LPCWSTR lpszFileName, UINT nOpenFlags);
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Reads up to nCount bytes; 0 only at the end of the file. Throws on failure.
    UINT Read(void* lpBuf, UINT nCount);
    void Close();

    CString GetFilePath() const { return m_strFileName; }
    // The file's size in bytes. Throws on failure.
    ULONGLONG GetLength() const;
    // Whether the file holds data of a known size, as opposed to a device,
    // a pipe or a socket, which may never end. Throws on failure.
    bool IsRegularFile() const;

private:
    // Throws the file exception for an errno value.
    [[noreturn]] void ThrowOsError(int error) const;
    int m_fd = -1;
    CString m_strFileName;
};

// Creates a folder (mode 0777 less the user's umask). FALSE when it cannot be
// made, also when it exists already.
BOOL CreateDirectoryW(LPCWSTR lpPathName, void* lpSecurityAttributes);
