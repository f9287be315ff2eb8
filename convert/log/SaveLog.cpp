/*
 * Writes the running log of a save by turning its events into lines for the view. SaveStarted must
 * come first: it replaces the log and resets the state the later events depend on, namely the kind
 * of save, the scroll distance and whether a refused worker was already reported. A save of one
 * file gets its whole opening there and is not scrolled, while a numbered save adds a block for
 * each file and scrolls as it goes.
 */
#include "convert/log/SaveLog.h"

#include "convert/log/SaveFailureCause.h"
#include "engine/BuildIdentity.h"
#include "platform/base/PathText.h"

namespace {

// Appended when the text could not be handed to the voice. For a single file the usual error lines
// still follow it.
constexpr const WCHAR* kNotHandedOver =
    u"\r\n转换时发生错误，这可能由于字数过多，或者当前选择的语音不可用\r\n请做相应更改后再试.";

// The line that says which cover the files carry, or why the one found is
// left out; none without a cover.
CString CoverLine(const SavePlan& plan)
{
    const CString origin = CString::FromUtf8(PathForDisplay(plan.cover.origin));
    CString line;
    switch (plan.cover.use) {
    case CoverUse::None: break;
    case CoverUse::Used: line.Format(u"使用封面：%s\r\n", origin.GetString()); break;
    case CoverUse::Unreadable: line.Format(u"无法读取封面 %s，没有使用封面。\r\n", origin.GetString()); break;
    case CoverUse::NotJpegOrPng:
        line.Format(u"封面 %s 不是 JPEG 或 PNG 图片，没有使用封面。\r\n", origin.GetString());
        break;
    case CoverUse::TooLarge: line.Format(u"封面 %s 超过 10 MB，没有使用封面。\r\n", origin.GetString()); break;
    case CoverUse::DoesNotDecode:
        line.Format(u"封面 %s 无法显示（图片已损坏），没有使用封面。\r\n", origin.GetString());
        break;
    }
    return line;
}

}  // namespace

void SaveLog::SaveStarted(const SavePlan& plan)
{
    m_kind = plan.kind;
    m_scroll = 0;
    m_workerRefused = false;
    // StartLog replaces whatever the log holds, so the dictionary and cover lines are gathered
    // into the same text; appended before it, they would be lost.
    CString log;
    for (const reading::UserDictionarySource& source : plan.userDictionaries) {
        CString line;
        line.Format(u"使用读音词典：%s（%u 条）\r\n", CString::FromUtf8(PathForDisplay(source.path)).GetString(),
                    static_cast<unsigned long>(source.entries));
        log += line;
    }
    log += CoverLine(plan);
    if (plan.kind == SaveKind::OneFile) {
        log += u"音频文件将保存到:\r\n";
        log += CString(plan.destination);
        log += u"\r\n正在保存音频文件...";
    } else {
        CString count;
        count.Format(u"共有%d个音频文件将保存到文件夹中:\r\n", plan.fileCount);
        log += count;
        log += CString(plan.destination);
        log += u"\r\n";
    }
    m_view.StartLog(log);
}

void SaveLog::FileStarted(const FileStart& file)
{
    // The opening lines of a one-file save already name its destination and say that it is being
    // saved.
    if (m_kind == SaveKind::OneFile)
        return;
    CString line = u"\r\n\r\n正在保存音频文件:\r\n" + CString(file.path);
    if (!file.title.empty())
        line += u" " + CString(file.title);
    m_view.AppendLog(line);
    m_view.ScrollLog(m_scroll);
}

void SaveLog::WorkerRefused(const engine::WorkerProgramCheck& worker)
{
    // Reported once a save, however many files meet the same refusal; SaveStarted clears the flag.
    if (m_workerRefused)
        return;
    m_workerRefused = true;
    const CString program = CString::FromUtf8(PathForDisplay(worker.program));
    const CString own = CString::FromUtf8(engine::BuildIdentity());
    CString which;
    // A worker that gives no identity is described as an earlier version, as there is nothing to
    // print for it.
    if (worker.identity.empty())
        which.Format(u"它是较早的版本，本程序是 %s", own.GetString());
    else
        which.Format(u"它是 %s，本程序是 %s", CString::FromUtf8(worker.identity).GetString(), own.GetString());
    CString line;
    line.Format(u"\r\n朗读进程的程序 %s 与本程序不是同一版本（%s），没有使用，改由本程序自己朗读，保存会慢一些。"
                u"如果刚升级过 Tembrix，请重新启动本程序。",
                program.GetString(), which.GetString());
    m_view.AppendLog(line);
    if (m_kind == SaveKind::NumberedFiles)
        m_scroll += 1;
}

void SaveLog::FileEnded(const FileEnd& file)
{
    const CString path(file.path);
    if (file.outcome == FileOutcome::NotHandedOver) {
        m_view.AppendLog(kNotHandedOver);
        // For a single file the code goes on to the switch, where NotHandedOver shares the error
        // lines of Failed.
        if (m_kind == SaveKind::NumberedFiles) {
            // The file gets no result line: the save goes no further.
            m_view.ScrollLog(m_scroll);
            return;
        }
    }
    switch (file.outcome) {
    case FileOutcome::Saved: m_view.AppendLog(u"\r\n保存完成！"); break;
    case FileOutcome::NotTried:
        m_view.AppendLog(u"\r\n保存时出现错误");
        m_view.AppendLog(u"\r\n" + SkippedFileCause());
        break;
    case FileOutcome::Failed:
    case FileOutcome::NotHandedOver:
        m_view.AppendLog(u"\r\n保存时出现错误");
        // A failure that carries no error is explained as a default-constructed Error would be.
        m_view.AppendLog(u"\r\n" + SaveFailureCause(file.error.value_or(engine::Error{}), path));
        break;
    }
    // The scroll distance grows after each numbered file and is used from the next one on: with
    // two files and no other trouble, the first scrolls by 0, the second by 3 and SaveEnded by 6.
    int lines = 3;
    if (file.subtitles && !file.subtitles->result.Ok()) {
        const CString subtitles(file.subtitles->path);
        m_view.AppendLog(u"\r\n字幕保存时出现错误:\r\n" + subtitles);
        m_view.AppendLog(u"\r\n" + SaveFailureCause(file.subtitles->result.GetError(), subtitles));
        // The subtitle error adds three lines: its heading, the path and the cause.
        lines += 3;
    }
    if (m_kind == SaveKind::NumberedFiles) {
        m_view.ScrollLog(m_scroll);
        m_scroll += lines;
    }
}

void SaveLog::PlaylistWritten(const PlaylistEnd& playlist)
{
    // Only a failure is logged. It leaves the scroll distance as it is.
    if (playlist.result.Ok())
        return;
    const CString path(playlist.path);
    m_view.AppendLog(u"\r\n\r\n播放列表保存时出现错误:\r\n" + path);
    m_view.AppendLog(u"\r\n" + SaveFailureCause(playlist.result.GetError(), path));
}

void SaveLog::SaveEnded(const SaveSummary&)
{
    m_view.AppendLog(u"\r\n保存工作已经结束！");
    if (m_kind == SaveKind::NumberedFiles)
        m_view.ScrollLog(m_scroll);
}
