#include "convert/job/SaveJob.h"

#include "convert/job/FileSpeaking.h"
#include "convert/job/SaveFailureCause.h"
#include "platform/afxcore/File.h"

namespace {

// Where no file could be begun: the voice finishes what it has and gets the
// output of the save's start back, as after a file.
void FinishWithoutFile(ISpVoice* voice, ISpStreamFormat* savedOutput)
{
    voice->WaitUntilDone(INFINITE);
    voice->SetOutput(savedOutput, FALSE);
}

}  // namespace

void SaveOneFile(const SaveJob& job, const CString& path, SaveReport& report)
{
    CString log = u"音频文件将保存到:\r\n";
    log += path;
    log += u"\r\n正在保存音频文件...";
    report.StartLog(log);

    CComPtr<ISpStreamFormat> savedOutput;
    HRESULT status = E_FAIL;
    if (job.voice->GetOutputStream(&savedOutput) == S_OK) {
        report.Progress(0, job.text.GetLength());
        status = SpeakIntoFile(job.voice, savedOutput, path, job.text, report, AfterFailedSpeak::Resume).status;
    } else {
        FinishWithoutFile(job.voice, savedOutput);
    }
    if (SUCCEEDED(status)) {
        report.AppendLog(u"\r\n保存完成！");
    } else {
        report.AppendLog(u"\r\n保存时出现错误");
        report.AppendLog(u"\r\n" + SaveFailureCause(status, path));
    }
    report.AppendLog(u"\r\n保存工作已经结束！");
}

void SaveSplitFiles(const SaveJob& job, const CString& folderPath, const CString& baseName, SaveReport& report)
{
    const CString& text = job.text;
    const int textLength = text.GetLength();
    const int count = static_cast<int>(job.splitCount);
    const int fileCount = textLength / count + (textLength % count != 0 ? 1 : 0);

    CString log;
    log.Format(u"共有%d个音频文件将保存到文件夹中:\r\n", fileCount);
    log += folderPath;
    log += u"\r\n";
    report.StartLog(log);

    // An existing folder is used as it is; one that cannot be made shows when
    // its first file cannot be created.
    CreateDirectoryW(folderPath, nullptr);

    CComPtr<ISpStreamFormat> savedOutput;
    HRESULT status = job.voice->GetOutputStream(&savedOutput);
    int index = 0;
    int scrollAmount = 0;
    // Positions are products of the count and the index; 64 bits keep them exact.
    while (static_cast<long long>(index) * count < textLength && !report.StopRequested()) {
        CString fileName;
        fileName.Format(u"%s/%s%d.wav", folderPath.GetString(), baseName.GetString(), index + 1);
        report.AppendLog(u"\r\n\r\n正在保存音频文件:\r\n" + fileName);
        report.ScrollLog(scrollAmount);

        // A file is tried only if everything before it went exactly right.
        CString cause;
        if (status != S_OK) {
            if (index > 0)
                cause = SkippedFileCause();
            status = E_FAIL;
            FinishWithoutFile(job.voice, savedOutput);
        } else {
            const int start = static_cast<int>(static_cast<long long>(count) * index);
            report.Progress(start, textLength);
            const SpokenFile file = SpeakIntoFile(job.voice, savedOutput, fileName, text.Mid(start, count), report,
                                                  AfterFailedSpeak::Stop);
            if (file.handOverFailed) {
                report.ScrollLog(scrollAmount);
                break;  // no result line, and no further file
            }
            status = file.status;
        }
        if (SUCCEEDED(status)) {
            report.AppendLog(u"\r\n保存完成！");
        } else {
            report.AppendLog(u"\r\n保存时出现错误");
            report.AppendLog(u"\r\n" + (cause.IsEmpty() ? SaveFailureCause(status, fileName) : cause));
        }
        report.ScrollLog(scrollAmount);
        scrollAmount += 3;
        ++index;
    }

    report.AppendLog(u"\r\n保存工作已经结束！");
    report.ScrollLog(scrollAmount);
}
