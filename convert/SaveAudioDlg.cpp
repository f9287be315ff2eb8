#include "convert/SaveAudioDlg.h"

#include "app/VelmoraDlg.h"

#include <algorithm>
#include <climits>

BEGIN_MESSAGE_MAP(CSaveAudioDlg, CDialogEx)
    ON_BN_CLICKED(IDOK, &CSaveAudioDlg::OnBnClickedSave)
    ON_BN_CLICKED(IDC_MINIMIZE, &CSaveAudioDlg::OnBnClickedMinimize)
    ON_MESSAGE(WM_SAVE_THREAD_ENDED, &CSaveAudioDlg::OnSaveThreadEnded)
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// While a save runs, the caption shows how much of the text is spoken.
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressInterval = 500;

}  // namespace

CSaveAudioDlg::CSaveAudioDlg(CWnd* pParent) : CDialogEx(IDD, pParent) {}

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
}

UINT SaveThreadProc(LPVOID pParam)
{
    auto* dlg = static_cast<CSaveAudioDlg*>(pParam);
    // Everything the save needs of the main dialog, read once: its window takes
    // no input while the save dialog is open.
    const CVelmoraDlg& main = *g_pMainDlg;
    dlg->m_source = {{main.m_strText, main.m_cpVoice, dlg->m_nSplitCount}, main.m_strFileTitle, main.m_textFileIdentity};

    // The check box is read once: changing it during the save changes nothing.
    const LRESULT noSplit = SendMessageW(::GetDlgItem(dlg->m_hWnd, IDC_NO_SPLIT), BM_GETCHECK, 0, 0);
    if (noSplit == BST_CHECKED)
        dlg->SaveSingleFile();
    else
        dlg->SaveSplitFiles();

    // The dialog relabels its buttons when it handles this message, and may
    // close from then on; this thread no longer touches it.
    dlg->PostMessage(WM_SAVE_THREAD_ENDED);
    return 0;
}
