#include "convert/SaveAudioDlg.h"

#include "app/VelmoraDlg.h"
#include "app/text/CoverFiles.h"
#include "convert/job/TextToSave.h"
#include "convert/job/TimeLeft.h"
#include "convert/log/TimeLeftText.h"
#include "platform/sapi/Voice.h"
#include "platform/sapi/WaveFormat.h"
#include "speech/service/FormatTable.h"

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

// The format the voice's output plays, which its files take; a failure to
// learn it fails the save's first file.
engine::Result<engine::AudioFormat> OutputFormatOf(ISpVoice* voice)
{
    CComPtr<ISpStreamFormat> output;
    if (voice->GetOutputStream(&output) != S_OK)
        return engine::Error{engine::Failure::Failed};
    AudioFormat format;
    const HRESULT hr = ReadStreamFormat(format, output);
    if (FAILED(hr))
        return engine::Error{hr == E_INVALIDARG ? engine::Failure::InvalidArgument : engine::Failure::Failed};
    return sapi::AudioFormatOf(*format.waveFormat);
}

}  // namespace

CSaveAudioDlg::CSaveAudioDlg(CWnd* pParent) : CDialogEx(IDD, pParent) {}

BOOL CSaveAudioDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    for (const engine::FileTypeInfo& type : engine::FileTypes())
        SendDlgItemMessage(IDC_FILE_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(CString(type.name).GetString()));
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

SaveRequest CSaveAudioDlg::GatherRequest(std::shared_ptr<const reading::UserDictionary> userWords)
{
    // The main dialog takes no input while the save dialog is open, so what
    // is read here stays as it is for the whole save; and the choices made
    // here apply to this save only, however they change while it runs.
    const CVelmoraDlg& main = *g_pMainDlg;
    // An EPUB book names itself, and its cover; its chapters hold while its
    // text is as loaded. A text file's cover is the image beside it now.
    std::optional<BookCover> cover = main.m_bookCover;
    if (!main.m_textIsEpub && !main.m_textFilePath.empty())
        cover = CoverBesideText(main.m_textFilePath);
    TextToSave text{main.m_strText.Str(), main.m_strFileTitle.Str(), main.m_textFileIdentity,
                    main.m_bookTitle, main.m_bookAuthor, {}, std::move(cover), main.m_textIsEpub};
    if (!g_pMainDlg->TextChangedByUser())
        text.bookChapters = main.m_bookChapters;
    SaveRequest request = SaveRequestFor(std::move(text), sapi::EngineVoiceOf(main.m_cpVoice), std::move(userWords),
                                         OutputFormatOf(main.m_cpVoice));
    request.splitCount = m_nSplitCount;
    request.byChapter = SendDlgItemMessage(IDC_BY_CHAPTER, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Subtitles from the window are LRC, which Chinese players show.
    if (SendDlgItemMessage(IDC_SUBTITLES, BM_GETCHECK, 0, 0) == BST_CHECKED)
        request.subtitles = SubtitleFormat::Lrc;
    const LRESULT fileType = SendDlgItemMessage(IDC_FILE_TYPE, CB_GETCURSEL, 0, 0);
    if (fileType >= 0 && static_cast<std::size_t>(fileType) < engine::FileTypes().size())
        request.fileType = engine::FileTypes()[static_cast<std::size_t>(fileType)].type;
    m_fileTitle = main.m_strFileTitle;
    m_textFolder = main.m_strTextFolder;
    return request;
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

    // The user's dictionaries are read, and any bad line told, before the
    // save begins.
    std::shared_ptr<const reading::UserDictionary> userWords = g_pMainDlg->UseUserDictionaries();

    // From here the dialog is saving, also while its file dialog is open.
    m_saving = true;
    m_progressTotal = 0;
    m_progressDone = 0;
    m_progressStarted = 0;
    if (m_caption.IsEmpty())
        GetWindowText(m_caption);
    SetTimer(kProgressTimer, kProgressInterval);
    GetDlgItem(IDOK)->SetWindowText(u"正在保存...");
    GetDlgItem(IDOK)->EnableWindow(FALSE);

    m_request = GatherRequest(std::move(userWords));
    if (SendDlgItemMessage(IDC_NO_SPLIT, BM_GETCHECK, 0, 0) == BST_CHECKED)
        SaveSingleFile();
    else
        SaveSplitFiles();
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
    // bookkeeping (the file closed, the log ended).
    m_closeWhenDone = true;
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    if (m_job)
        m_job->Stop();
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
    const long long total = m_progressTotal;
    if (total <= 0)
        return;
    const long long done = m_progressDone;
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

void CSaveAudioDlg::Progress(long long done, long long total)
{
    m_progressTotal = total;
    m_progressDone = done;
    std::chrono::steady_clock::rep unset = 0;
    m_progressStarted.compare_exchange_strong(unset, std::chrono::steady_clock::now().time_since_epoch().count());
}
