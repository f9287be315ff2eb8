// "暂不分割": the whole text into one WAV file, in the format of the voice's
// current output, with every step in the status log.

#include "app/VelmoraDlg.h"
#include "convert/FileStreamBinding.h"
#include "convert/SaveAudioDlg.h"
#include "convert/SaveFailureCause.h"
#include "convert/TextFileGuard.h"

void CSaveAudioDlg::SaveSingleFile()
{
    // No overwrite prompt: an existing file is replaced.
    CFileDialog dialog(FALSE, u".wav", g_pMainDlg->m_strFileTitle, OFN_EXPLORER, u"音频文件 (*.wav)|*.wav|", nullptr,
                       0, TRUE);
    if (dialog.DoModal() == IDCANCEL)
        return;
    const CString path = dialog.GetPathName();
    if (RefuseTheTextFileAsTarget(path))
        return;

    m_strStatus = u"音频文件将保存到:\r\n";
    m_strStatus += path;
    m_strStatus += u"\r\n正在保存音频文件...";
    ShowStatus();

    ISpVoice* voice = g_pMainDlg->m_cpVoice;
    CComPtr<ISpStreamFormat> savedOutput;
    CComPtr<ISpStream> fileStream;
    AudioFormat format;
    HRESULT status = S_OK;

    do {
        if (voice->GetOutputStream(&savedOutput) != S_OK) {
            status = E_FAIL;
            break;
        }
        status = BindFileStream(savedOutput, path, format, fileStream);
        if (FAILED(status))
            break;
        status = voice->SetOutput(fileStream, TRUE);
        if (FAILED(status))
            break;

        BeginWaitCursor();
        SetProgressScope(g_pMainDlg->m_strText.GetLength());
        HRESULT hr = voice->Speak(g_pMainDlg->m_strText, SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
        if (FAILED(hr)) {
            AppendStatus(u"\r\n转换时发生错误，这可能由于字数过多，或者当前选择的语音不可用\r\n请做相应更改后再试.");
            status = hr;
        }
        // A close of the dialog that came just before the text was queued
        // has to stop it too.
        if (StopRequested())
            voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
        hr = voice->Resume();
        if (FAILED(hr)) {
            status = hr;
            AppendStatus(u"\r\n转换时发生错误");
        }
        EndWaitCursor();
    } while (false);

    // Every run that started its log ends here.
    // A failure while the voice writes the file (a full disk) is the save's failure.
    const HRESULT spoken = voice->WaitUntilDone(INFINITE);
    if (SUCCEEDED(status) && FAILED(spoken))
        status = spoken;
    if (fileStream) {
        // The file is whole once it is closed, and a close that fails fails the save.
        const HRESULT closed = fileStream->Close();
        if (SUCCEEDED(status) && FAILED(closed))
            status = closed;
        fileStream.Release();
    }
    voice->SetOutput(savedOutput, FALSE);
    if (SUCCEEDED(status)) {
        AppendStatus(u"\r\n保存完成！");
    } else {
        AppendStatus(u"\r\n保存时出现错误");
        AppendStatus(u"\r\n" + SaveFailureCause(status, path));
    }
    AppendStatus(u"\r\n保存工作已经结束！");
}
