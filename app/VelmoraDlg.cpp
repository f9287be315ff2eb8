#include "app/VelmoraDlg.h"

#include "app/AboutDlg.h"
#include "reading/userdict/UserDictionaryFiles.h"

BEGIN_MESSAGE_MAP(CVelmoraDlg, CDialogEx)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_OPEN_TXT, &CVelmoraDlg::OnBnClickedOpenTxt)
    ON_WM_DROPFILES()
    ON_BN_CLICKED(IDC_PREVIEW, &CVelmoraDlg::OnBnClickedPreview)
    ON_BN_CLICKED(IDC_SAVE_WAV, &CVelmoraDlg::OnBnClickedSaveWav)
    ON_CBN_SELCHANGE(IDC_VOICE, &CVelmoraDlg::OnCbnSelchangeVoice)
    ON_WM_HSCROLL()
    ON_CBN_SELCHANGE(IDC_FORMAT, &CVelmoraDlg::OnCbnSelchangeFormat)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_CLEAR, &CVelmoraDlg::OnBnClickedClear)
    ON_BN_CLICKED(IDC_MORE, &CVelmoraDlg::OnBnClickedMore)
    ON_MESSAGE(WM_REPORT_READING_DICTIONARY, &CVelmoraDlg::OnReportReadingDictionary)
    ON_MESSAGE(WM_REPORT_NATURAL_VOICES, &CVelmoraDlg::OnReportNaturalVoices)
END_MESSAGE_MAP()

CVelmoraDlg::CVelmoraDlg(CWnd* pParent) : CDialogEx(IDD, pParent)
{
    m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
}

CVelmoraDlg::~CVelmoraDlg() = default;

void CVelmoraDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEXT, m_strText);
    DDX_Text(pDX, IDC_PREVIEW_COUNT, m_nPreviewCount);
}

BOOL CVelmoraDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    // The About item goes at the end of the system menu.
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The editor has no label beside it; the sliders and the count say their
    // ranges to those who cannot see them.
    // A text file dropped on the window opens as with "打开txt文件".
    DragAcceptFiles();
    GetDlgItem(IDC_TEXT)->SetAccessibleName(u"文本");
    GetDlgItem(IDC_TEXT)->SetAccessibleDescription(u"要朗读或保存的文字");
    GetDlgItem(IDC_PREVIEW_COUNT)->SetAccessibleDescription(u"试听时朗读开头的字数");
    GetDlgItem(IDC_VOLUME)->SetAccessibleDescription(u"0 到 100");
    GetDlgItem(IDC_RATE)->SetAccessibleDescription(u"-10 最慢，0 正常，10 最快");

    g_pMainDlg = this;

    const HRESULT hr = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                        reinterpret_cast<void**>(&m_cpVoice));
    if (FAILED(hr)) {
        AfxMessageBox(kSpeechStartFailure, MB_OK);
        SendMessage(WM_CLOSE);
        return FALSE;
    }

    if (!InitSpeech())
        return FALSE;
    // Told once the window is up, over it.
    PostMessage(WM_REPORT_READING_DICTIONARY);
    PostMessage(WM_REPORT_NATURAL_VOICES);

    UpdateData(FALSE);
    return TRUE;  // the first control with a tab stop, "试听", gets the focus
}

void CVelmoraDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else if ((nID & 0xFFF0) == SC_CLOSE) {
        m_bClosingByCommand = true;
        CDialogEx::OnSysCommand(nID, lParam);
        m_bClosingByCommand = false;
    } else {
        CDialogEx::OnSysCommand(nID, lParam);
    }
}

POINT MinimizedIconOrigin(const RECT& client, int cxIcon, int cyIcon)
{
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    return POINT{(width - cxIcon + 1) / 2, (height - cyIcon + 1) / 2};
}

void CVelmoraDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        const POINT origin = MinimizedIconOrigin(rect, cxIcon, cyIcon);
        dc.DrawIcon(origin.x, origin.y, m_hIcon);
    } else {
        CDialogEx::OnPaint();
    }
}

HCURSOR CVelmoraDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CVelmoraDlg::OnBnClickedClear()
{
    // The last file's title stays: the next save still proposes it. Its own
    // dictionary no longer applies: the text is no longer the book's.
    m_strText.Empty();
    m_textFilePath.clear();
    m_bookTitle.clear();
    m_bookAuthor.clear();
    m_bookChapters.clear();
    m_textIsEpub = false;
    m_bookCover.reset();
    UpdateData(FALSE);
}

void CVelmoraDlg::OnBnClickedMore()
{
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}
