#include "convert/SaveAudioDlg.h"

#include "app/VelmoraDlg.h"
#include "convert/job/TimeLeft.h"

#include <algorithm>
#include <climits>

BEGIN_MESSAGE_MAP(CSaveAudioDlg, CDialogEx)
    ON_BN_CLICKED(IDOK, &CSaveAudioDlg::OnBnClickedSave)
    ON_BN_CLICKED(IDC_MINIMIZE, &CSaveAudioDlg::OnBnClickedMinimize)
    ON_BN_CLICKED(IDC_NO_SPLIT, &CSaveAudioDlg::OnBnClickedNoSplit)
    ON_MESSAGE(WM_SAVE_THREAD_ENDED, &CSaveAudioDlg::OnSaveThreadEnded)
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// While a save runs, the caption shows how much of the text is spoken.
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressInterval = 500;

// The file types, in the order of the drop-down and of sapi::AudioFileType.
constexpr const WCHAR* kFileTypeNames[] = {u"WAV", u"MP3", u"Opus", u"Ogg Vorbis", u"FLAC"};

}  // namespace

CSaveAudioDlg::CSaveAudioDlg(CWnd* pParent) : CDialogEx(IDD, pParent) {}

BOOL CSaveAudioDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    for (const WCHAR* name : kFileTypeNames)
        SendDlgItemMessage(IDC_FILE_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendDlgItemMessage(IDC_FILE_TYPE, CB_SETCURSEL, 0, 0);
    GetDlgItem(IDC_SPLIT_COUNT)->SetAccessibleDescription(u"每个音频文件的字数");
    GetDlgItem(IDC_STATUS)->SetAccessibleDescription(u"保存的进度和结果");
    return TRUE;
}

void CSaveAudioDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SPLIT_COUNT, m_nSplitCount);
}

void CSaveAudioDlg::OnBnClickedSave()
{
    if (!UpdateData(TRUE))
        return;
    if (m_nSplitCount == 0) {
        AfxMessageBox(u"分割字数应当大于0，请重新填写！", MB_OK);
        return;
    }
    // The conversions count in signed 32 bits; a larger count (a typed minus
    // sign becomes one) would never end.
    if (m_nSplitCount > static_cast<UINT>(INT_MAX)) {
        AfxMessageBox(u"分割字数不能超过2147483647，请重新填写！", MB_OK);
        return;
    }

    m_saving = true;
    m_stopRequested = false;
    m_progressTotal = 0;
    m_progressDone = 0;
    m_progressStarted = 0;
    if (m_caption.IsEmpty())
        GetWindowText(m_caption);
    SetTimer(kProgressTimer, kProgressInterval);
    m_pSaveThread = AfxBeginThread(SaveThreadProc, this, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    GetDlgItem(IDOK)->SetWindowText(u"正在保存...");
    GetDlgItem(IDOK)->EnableWindow(FALSE);
}

void CSaveAudioDlg::OnBnClickedMinimize()
{
    g_pMainDlg->ShowWindow(SW_MINIMIZE);
}

void CSaveAudioDlg::OnBnClickedNoSplit()
{
    // Chapters are a way of splitting: with one file there is nothing to cut.
    const bool oneFile = SendDlgItemMessage(IDC_NO_SPLIT, BM_GETCHECK, 0, 0) == BST_CHECKED;
    GetDlgItem(IDC_BY_CHAPTER)->EnableWindow(!oneFile);
}

void CSaveAudioDlg::OnCancel()
{
    if (!m_saving) {
        CDialogEx::OnCancel();
        return;
    }
    // A save runs: stop it, and close once the worker has finished its
    // bookkeeping (the voice's output back, the file closed, the log ended).
    m_closeWhenDone = true;
    m_stopRequested = true;
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    g_pMainDlg->m_cpVoice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
}

LRESULT CSaveAudioDlg::OnSaveThreadEnded(WPARAM, LPARAM)
{
    m_saving = false;
    KillTimer(kProgressTimer);
    SetWindowText(m_caption);
    if (m_closeWhenDone) {
        EndDialog(IDCANCEL);
        return 0;
    }
    // "重新保存" comes back only now that the worker is over: enabled any
    // earlier, it could start a second worker that this message would then
    // take for ended, and "完成" would close the dialog under it.
    GetDlgItem(IDOK)->SetWindowText(u"重新保存");
    GetDlgItem(IDCANCEL)->SetWindowText(u"完成");
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    return 0;
}

void CSaveAudioDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kProgressTimer || !m_saving) {
        CDialogEx::OnTimer(nIDEvent);
        return;
    }
    const int total = m_progressTotal;
    if (total <= 0)
        return;
    long long done = m_progressDone;
    SPVOICESTATUS status{};
    if (SUCCEEDED(g_pMainDlg->m_cpVoice->GetStatus(&status, nullptr)) && status.ulCurrentStream != 0)
        done += status.ulInputSentPos;
    const int percent = static_cast<int>(std::min<long long>(100, done * 100 / total));
    CString caption;
    caption.Format(u"%s - 已完成 %d%%", m_caption.GetString(), percent);
    if (const auto started = m_progressStarted.load(); started != 0) {
        const auto elapsed = std::chrono::steady_clock::now().time_since_epoch() -
                             std::chrono::steady_clock::duration(started);
        if (const auto left = SecondsLeft(std::chrono::duration<double>(elapsed).count(), done, total))
            caption += u"，" + TimeLeftText(*left);
    }
    SetWindowText(caption);
}

void CSaveAudioDlg::ShowStatus()
{
    GetDlgItem(IDC_STATUS)->SetWindowText(m_strStatus);
}

void CSaveAudioDlg::AppendStatus(LPCWSTR text)
{
    m_strStatus += text;
    ShowStatus();
}

void CSaveAudioDlg::ScrollStatus(int lines)
{
    SendDlgItemMessage(IDC_STATUS, EM_LINESCROLL, 0, lines);
}

void CSaveAudioDlg::StartLog(const CString& text)
{
    m_strStatus = text;
    ShowStatus();
}

void CSaveAudioDlg::Progress(int done, int total)
{
    m_progressTotal = total;
    m_progressDone = done;
    std::chrono::steady_clock::rep unset = 0;
    m_progressStarted.compare_exchange_strong(unset, std::chrono::steady_clock::now().time_since_epoch().count());
}

UINT SaveThreadProc(LPVOID pParam)
{
    auto* dlg = static_cast<CSaveAudioDlg*>(pParam);
    // Everything the save needs of the main dialog, read once: its window takes
    // no input while the save dialog is open.
    const CVelmoraDlg& main = *g_pMainDlg;
    // The save dialog's choices are read once too: changing them during the
    // save changes nothing.
    const LRESULT noSplit = SendMessageW(::GetDlgItem(dlg->m_hWnd, IDC_NO_SPLIT), BM_GETCHECK, 0, 0);
    const LRESULT byChapter = SendMessageW(::GetDlgItem(dlg->m_hWnd, IDC_BY_CHAPTER), BM_GETCHECK, 0, 0);
    const LRESULT fileType = SendMessageW(::GetDlgItem(dlg->m_hWnd, IDC_FILE_TYPE), CB_GETCURSEL, 0, 0);
    SaveJob job;
    job.text = main.m_strText;
    job.voice = main.m_cpVoice;
    job.splitCount = dlg->m_nSplitCount;
    if (fileType > 0 && fileType < static_cast<LRESULT>(std::size(kFileTypeNames)))
        job.fileType = static_cast<sapi::AudioFileType>(fileType);
    job.byChapter = byChapter == BST_CHECKED;
    job.album = main.m_strFileTitle;
    dlg->m_source = {std::move(job), main.m_strFileTitle, main.m_strTextFolder, main.m_textFileIdentity};

    if (noSplit == BST_CHECKED)
        dlg->SaveSingleFile();
    else
        dlg->SaveSplitFiles();

    // The dialog relabels its buttons when it handles this message, and may
    // close from then on; this thread no longer touches it.
    dlg->PostMessage(WM_SAVE_THREAD_ENDED);
    return 0;
}
