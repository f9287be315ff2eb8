/*
 * Turns an engine error into the sentence the user reads. Failures that a file-system text would
 * not explain return early with wording of their own. What is left is mapped to a Win32 code, then
 * to a CFileException cause, and that class words it for the path.
 */
#include "convert/log/SaveFailureCause.h"

#include "engine/synthesis/WorkerEnd.h"
#include "platform/afxcore/File.h"
#include "platform/sapi/Status.h"

namespace {

// How the synthesis worker failed, as "（…）" after the failure, or nothing
// when that is not known.
CString WorkerEndText(const engine::Error& error)
{
    using How = engine::WorkerEnd::How;
    const engine::WorkerEnd end = engine::WorkerEndOf(error);
    CString text;
    switch (end.how) {
    case How::Exited: text.Format(u"（退出状态 %d）", end.number); break;
    case How::Signalled:
        text.Format(u"（被信号 %d %s 终止）", end.number, CString::FromUtf8(end.SignalName()).GetString());
        break;
    // Milliseconds shown as seconds with one decimal, cut off rather than rounded: 2380 gives 2
    // and 380 / 100 = 3, so 2.3.
    case How::Silent: text.Format(u"（%d.%d 秒没有回应）", end.number / 1000, end.number % 1000 / 100); break;
    case How::BadReply: text = CString(u"（回复无法读取）"); break;
    case How::Unknown: break;
    }
    return text;
}

}  // namespace

CString SaveFailureCause(const engine::Error& error, const CString& path)
{
    if (error.failure == engine::Failure::UnsupportedFormat)
        return CString(u"当前选择的输出格式无法保存为文件，请在主窗口的“输出格式”中另选一种格式。");
    if (error.failure == engine::Failure::NotRegularFile)
        return path + CString(u" 不是普通文件（而是符号链接、管道或设备），没有写入。");
    if (error.failure == engine::Failure::WorkerFailed)
        return CString(u"朗读进程意外中止") + WorkerEndText(error) + CString(u"，这个文件只保存了前面的部分。请再保存一次。");
    const LONG win32Error = sapi::Win32ErrorOf(error.failure);
    // ERROR_SUCCESS here means that the failure has no Win32 counterpart, not that nothing went
    // wrong, so it takes the generic cause.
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
