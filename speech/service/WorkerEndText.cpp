/*
 * Puts how a worker ended into a bracketed Chinese phrase to follow another text; an end of
 * unknown cause gives an empty string.
 */
#include "speech/service/WorkerEndText.h"

CString WorkerEndText(const engine::WorkerEnd& end)
{
    using How = engine::WorkerEnd::How;
    CString text;
    switch (end.how) {
    case How::Exited: text.Format(u"（退出状态 %d）", end.number); break;
    case How::Signalled:
        text.Format(u"（被信号 %d %s 终止）", end.number, CString::FromUtf8(end.SignalName()).GetString());
        break;
    // Tenths are cut, not rounded: 2350 ms gives 2.3.
    case How::Silent: text.Format(u"（%d.%d 秒没有回应）", end.number / 1000, end.number % 1000 / 100); break;
    case How::BadReply: text = CString(u"（回复无法读取）"); break;
    case How::Unknown: break;
    }
    return text;
}
