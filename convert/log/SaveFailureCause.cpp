/*
 * Turns an engine error into the sentence the save log shows. Four kinds of failure return early
 * with texts of their own; the rest go through a Win32 error code to the file exception's message.
 */
#include "convert/log/SaveFailureCause.h"

#include "platform/afxcore/File.h"
#include "platform/sapi/Status.h"
#include "speech/service/WorkerEndText.h"

CString SaveFailureCause(const engine::Error& error, const CString& path)
{
    if (error.failure == engine::Failure::UnsupportedFormat)
        return CString(u"当前选择的输出格式无法保存为文件，请在主窗口的“输出格式”中另选一种格式。");
    if (error.failure == engine::Failure::NotRegularFile)
        return path + CString(u" 不是普通文件（而是符号链接、管道或设备），没有写入。");
    if (error.failure == engine::Failure::NoEngine)
        return CString(u"所选的语音现在无法朗读（") + CString::FromUtf8(error.detail) +
               CString(u"），这个文件没有保存完。请在主窗口换一种语音再保存。");
    if (error.failure == engine::Failure::WorkerFailed)
        return CString(u"朗读进程意外中止") + WorkerEndText(engine::WorkerEndOf(error)) + CString(u"，这个文件只保存了前面的部分。请再保存一次。");
    // ERROR_SUCCESS here means the failure has no Win32 code of its own, so the cause falls back
    // to genericException. With a code, the cause is derived from it, and the message is built
    // from cause, code and path together.
    const LONG win32Error = sapi::Win32ErrorOf(error.failure);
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
