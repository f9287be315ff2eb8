/*
 * Picks the message for a failed save: two speech statuses have fixed texts, and the others go
 * through CFileException, which words the cause for the path.
 */
#include "convert/job/SaveFailureCause.h"

#include "platform/afxcore/File.h"
#include "platform/com/WinError.h"
#include "platform/sapi/Sapi.h"
#include "platform/sapi/SynthesisWorkers.h"

CString SaveFailureCause(HRESULT status, const CString& path)
{
    if (status == SPERR_UNSUPPORTED_FORMAT)
        return CString(u"当前选择的输出格式无法保存为文件，请在主窗口的“输出格式”中另选一种格式。");
    if (status == sapi::SPERR_SYNTHESIS_WORKER_FAILED)
        return CString(u"朗读进程意外中止，这个文件只保存了前面的部分。请再保存一次。");
    // A status that yields no Win32 error gives ERROR_SUCCESS here and gets the generic cause.
    const LONG win32Error = Win32ErrorFromStatus(status);
    const int cause = win32Error != ERROR_SUCCESS ? CFileException::OsErrorToException(win32Error)
                                                  : CFileException::genericException;
    CString message;
    CFileException(cause, win32Error, path).GetErrorMessage(message);
    return message;
}

CString SkippedFileCause()
{
    return CString(u"前面的文件出错，这个文件没有保存。");
}
