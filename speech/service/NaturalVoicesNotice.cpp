/*
 * Builds the one message that tells the user which natural voices are missing from the list and
 * why. NaturalVoicesNotice joins up to three parts in a fixed order: the worker program, the
 * folders that were refused or failed their check, and the folders not yet checked. Each part ends
 * in a newline, which the next part and the final trim rely on. An empty result means there is
 * nothing to tell.
 */
#include "speech/service/NaturalVoicesNotice.h"

#include "platform/base/PathText.h"
#include "speech/service/WorkerEndText.h"

namespace {

namespace neural = engine::neural;

CString Shown(const std::string& path)
{
    return CString::FromUtf8(PathForDisplay(path));
}

// Why a folder is no voice.
CString FolderReason(const neural::VoiceFolder& folder)
{
    using Problem = neural::VoiceFolderProblem;
    // What the detail holds depends on the problem, so the cases place it differently: before the
    // wording where it is the subject of the sentence, after a colon elsewhere.
    const CString detail = Shown(folder.detail);
    switch (folder.problem) {
    case Problem::None:
    case Problem::Hidden: break;
    case Problem::CannotRead: return CString(u"无法读取：") + detail;
    case Problem::NotRegular: return detail + CString(u" 不是普通文件");
    case Problem::TooLarge: return detail + CString(u" 超过了语音文件允许的大小");
    case Problem::TooManyFiles: return CString(u"文件夹里的文件太多");
    case Problem::NoModel: return CString(u"没有模型文件（不是声码器的 .onnx 文件）");
    case Problem::SeveralModels: return CString(u"有几个模型文件，其中没有 model.onnx：") + detail;
    case Problem::SeveralVocoders: return CString(u"有几个声码器：") + detail;
    case Problem::NoTokens: return CString(u"没有 tokens.txt");
    case Problem::NoLexicon: return CString(u"没有 lexicon.txt");
    case Problem::BadNameFile: return CString(u"tembrix-voice.txt 写得不对：") + detail;
    case Problem::BadName: return CString(u"文件夹的名字不是 UTF-8 文字");
    }
    return {};
}

// Why a folder failed its check.
CString CheckReason(const neural::VoiceCheck& check)
{
    // Tested first, because a process that did not start has no end or reason to describe.
    if (check.startError != 0)
        return CString(u"无法启动朗读进程来检查它");
    if (check.end.how == engine::WorkerEnd::How::Silent) {
        CString text;
        // The number is in milliseconds here and the division drops the remainder: 5500 is shown
        // as 5 seconds.
        text.Format(u"检查超过 %d 秒没有结束", check.end.number / 1000);
        return text;
    }
    const CString reason = check.reason.empty() ? CString() : CString(u"：") + CString::FromUtf8(check.reason);
    return CString(u"检查时出错") + reason + WorkerEndText(check.end);
}

}  // namespace

CString NaturalVoicesNotice(const engine::NaturalVoiceList& voices)
{
    CString text;
    if (voices.noWorker) {
        const CString program = Shown(voices.noWorker->program);
        if (voices.noWorker->outcome == engine::WorkerProgramCheck::Outcome::OtherBuild)
            text.Format(u"自然语音不可用：朗读进程的程序 %s 与本程序不是同一版本。如果刚升级过 Tembrix，请重新启动本程序。",
                        program.GetString());
        else
            text.Format(u"自然语音不可用：朗读进程的程序 %s 无法启动。请重新安装 Tembrix。", program.GetString());
        text += u"\n";
    }
    CString folders;
    // Refused and failed folders are gathered in one string first, so that they share a heading
    // and the heading appears only when there is a folder to list.
    for (const neural::VoiceFolder& folder : voices.unrecognised)
        folders += Shown(folder.path) + CString(u"：") + FolderReason(folder) + CString(u"\n");
    for (const auto& [folder, check] : voices.failed)
        folders += Shown(folder.path) + CString(u"：") + CheckReason(check) + CString(u"\n");
    if (!folders.IsEmpty())
        text += CString(u"下面的语音文件夹无法使用，没有列入“语音选择”：\n") + folders;
    if (!voices.notChecked.empty()) {
        CString waiting;
        for (const neural::VoiceFolder& folder : voices.notChecked)
            waiting += Shown(folder.path) + CString(u"\n");
        // Earlier text already ends in a newline, so one more leaves a blank line between the
        // parts; with no earlier text the message starts directly with this heading.
        text += (text.IsEmpty() ? CString() : CString(u"\n")) +
                CString(u"下面的语音文件夹还没有检查过，启动时来不及检查，这次没有列入“语音选择”：\n") + waiting +
                CString(u"请在终端中运行 tembrix-cli voices --check 检查它们，下次启动时就会列出。\n");
    }
    // Removes the single newline that closes the last part, so the message does not end in an
    // empty line.
    if (!text.IsEmpty() && text.GetAt(text.GetLength() - 1) == u'\n')
        text = text.Left(text.GetLength() - 1);
    return text;
}
