// Without "暂不分割": the text cut into pieces of m_nSplitCount characters, each
// spoken into a numbered WAV file in a new folder, one after the other.

#include "app/VelmoraDlg.h"
#include "convert/FileStreamBinding.h"
#include "convert/SaveAudioDlg.h"
#include "convert/SaveFailureCause.h"
#include "convert/TextFileGuard.h"

void CSaveAudioDlg::SaveSplitFiles()
{
    // The name typed becomes the new folder; the filter shows folders.
    CFileDialog dialog(FALSE, nullptr, g_pMainDlg->m_strFileTitle, OFN_EXPLORER, u"文件夹|*..*|", nullptr, 0, TRUE);
    if (dialog.DoModal() == IDCANCEL)
        return;
    const CString folderPath = dialog.GetPathName();
    if (RefuseTheTextFileAsTarget(folderPath))
        return;

    const CString& text = g_pMainDlg->m_strText;
    const int textLength = text.GetLength();
    const int count = static_cast<int>(m_nSplitCount);  // 1 to 2147483647, checked by "保存"
    const int fileCount = textLength / count + (textLength % count != 0 ? 1 : 0);

    m_strStatus.Format(u"共有%d个音频文件将保存到文件夹中:\r\n", fileCount);
    m_strStatus += folderPath;
    m_strStatus += u"\r\n";
    ShowStatus();

    // An existing folder is used as it is; one that cannot be made shows when
    // its first file cannot be created.
    CreateDirectoryW(folderPath, nullptr);
    const CString baseName = dialog.GetFileTitle();

    ISpVoice* voice = g_pMainDlg->m_cpVoice;
    CComPtr<ISpStreamFormat> savedOutput;
    HRESULT status = voice->GetOutputStream(&savedOutput);
    CComPtr<ISpStream> fileStream;
    AudioFormat format;
    int index = 0;
    int scrollAmount = 0;

    SetProgressScope(textLength);
    // Positions are products of the count and the index; 64 bits keep them exact.
    while (static_cast<long long>(index) * count < textLength && !StopRequested()) {
        CString fileName;
        fileName.Format(u"%s/%s%d.wav", folderPath.GetString(), baseName.GetString(), index + 1);
        m_strStatus += u"\r\n\r\n正在保存音频文件:\r\n";
        m_strStatus += fileName;
        ShowStatus();
        ScrollStatus(scrollAmount);

        bool speakingFailed = false;
        bool skipped = false;
        do {
            // A file is tried only if everything before it went exactly right.
            if (status != S_OK) {
                status = E_FAIL;
                skipped = index > 0;
                break;
            }
            status = BindFileStream(savedOutput, fileName, format, fileStream);
            if (FAILED(status))
                break;
            status = voice->SetOutput(fileStream, TRUE);
            if (FAILED(status))
                break;

            BeginWaitCursor();
            SetProgressDone(static_cast<int>(static_cast<long long>(count) * index));
            const CString piece = text.Mid(static_cast<int>(static_cast<long long>(count) * index), count);
            HRESULT hr = voice->Speak(piece, SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
            if (FAILED(hr)) {
                AppendStatus(u"\r\n转换时发生错误，这可能由于字数过多，或者当前选择的语音不可用\r\n请做相应更改后再试.");
                status = hr;
                speakingFailed = true;
            } else {
                if (StopRequested())
                    voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
                status = voice->Resume();
                if (FAILED(status)) {
                    AppendStatus(u"\r\n转换时发生错误");
                    speakingFailed = true;
                }
            }
            if (speakingFailed)
                ScrollStatus(scrollAmount);
            EndWaitCursor();
        } while (false);

        // Finish the file.
        // A failure while the voice writes the file (a full disk) is this file's failure.
        const HRESULT spoken = voice->WaitUntilDone(INFINITE);
        if (SUCCEEDED(status) && FAILED(spoken))
            status = spoken;
        if (fileStream) {
            // The file is whole once it is closed, and a close that fails fails the file.
            const HRESULT closed = fileStream->Close();
            if (SUCCEEDED(status) && FAILED(closed))
                status = closed;
            fileStream.Release();
        }
        voice->SetOutput(savedOutput, FALSE);
        if (speakingFailed)
            break;  // no result line, and no further file
        if (SUCCEEDED(status)) {
            AppendStatus(u"\r\n保存完成！");
        } else {
            AppendStatus(u"\r\n保存时出现错误");
            AppendStatus(u"\r\n" + (skipped ? SkippedFileCause() : SaveFailureCause(status, fileName)));
        }
        ScrollStatus(scrollAmount);
        scrollAmount += 3;
        ++index;
    }

    AppendStatus(u"\r\n保存工作已经结束！");
    ScrollStatus(scrollAmount);
}
