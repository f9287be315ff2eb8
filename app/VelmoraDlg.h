#pragma once
// The main window: the text editor, the preview, the voice and format lists,
// the volume and rate sliders, and the buttons that open, save and clear text.

#include "app/text/EpubText.h"
#include "platform/base/FileIdentity.h"
#include "platform/afx/Afx.h"
#include "platform/sapi/Sapi.h"
#include "res/resource.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace reading {
class UserDictionary;
class UserDictionaryFiles;
}  // namespace reading

class CVelmoraDlg : public CDialogEx {
public:
    explicit CVelmoraDlg(CWnd* pParent = nullptr);
    ~CVelmoraDlg() override;

    enum { IDD = IDD_MAIN_DIALOG };

    HICON m_hIcon;
    CString m_strText;              // the editor's text
    CComPtr<ISpVoice> m_cpVoice;    // the one voice of the run; never null once the dialog is up
    CComPtr<ISpAudio> m_cpOutAudio; // the default audio output device
    LONG m_lRate = 0;               // the voice's rate as read at start
    USHORT m_usVolume = 100;        // the voice's volume as read at start
    CString m_strPreview;           // the text the last preview handed to the voice
    CString m_strFileTitle;         // title of the last loaded text file: the proposed output name
    int m_nPreviewCount = 20;       // characters the preview speaks
    // The file the text was last loaded from, so that no save writes over it.
    std::optional<FileIdentity> m_textFileIdentity;
    // The folder of the last text file opened or dropped, where the file
    // dialogs start; empty until one has been.
    CString m_strTextFolder;
    // The file the editor's text was opened from (bytes, as the system names
    // it), whose own dictionary of readings applies; empty once the editor is
    // cleared, and for typed text.
    std::string m_textFilePath;
    // What an EPUB book the text was opened from says of itself: its title,
    // author and chapters (where its table of contents points in the editor's
    // text as it was loaded, line breaks CR LF). Empty for a text file, and
    // once the editor is cleared.
    std::u16string m_bookTitle, m_bookAuthor;
    std::vector<BookChapter> m_bookChapters;
    // Whether the text was opened from an EPUB book, and the cover the book
    // names (a text file's cover is looked for beside it as a save begins).
    bool m_textIsEpub = false;
    std::optional<BookCover> m_bookCover;
    // Whether the user has changed the editor's text since it was loaded.
    bool TextChangedByUser();

    // Reads the user's dictionaries again where they changed, tells the user
    // of lines that cannot be used, and gives the voice what they hold, for
    // the preview or save about to start. User-interface thread.
    std::shared_ptr<const reading::UserDictionary> UseUserDictionaries();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter and Escape close the window as they close any dialog; when the
    // user has changed the editor's text they ask first.
    void OnOK() override;
    void OnCancel() override;
    bool MayCloseWithTheText();

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnBnClickedOpenTxt();
    afx_msg void OnDropFiles(HDROP hDropInfo);
    // Loads the text file at `path` into the editor, or tells the user why not.
    void OpenTextFile(const CString& path);
    afx_msg void OnBnClickedPreview();
    afx_msg void OnBnClickedSaveWav();
    afx_msg void OnCbnSelchangeVoice();
    afx_msg void OnCbnSelchangeFormat();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnDestroy();

    // Sets up the lists, the audio output and the sliders; on failure it has
    // told the user and closed the dialog, and returns FALSE.
    BOOL InitSpeech();
    // Makes the voice speak with the voice selected in the list.
    HRESULT ChangeVoice();
    // Tells the user when the Mandarin reading dictionary cannot be loaded.
    afx_msg LRESULT OnReportReadingDictionary(WPARAM wParam, LPARAM lParam);
    // Tells the user, once a run, of the natural voices that are not offered.
    afx_msg LRESULT OnReportNaturalVoices(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBnClickedClear();
    afx_msg void OnBnClickedMore();

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<reading::UserDictionaryFiles> m_userDictionaryFiles;  // made when first needed
    // The window's own close command (close box, Alt+F4, the system menu) is
    // under way: it closes without the question.
    bool m_bClosingByCommand = false;
};

// What the user sees when the speech service cannot start; the program then ends.
inline constexpr const WCHAR* kSpeechStartFailure = u"Error initializing speech objects. Shutting down.";

// Posted by the main dialog to itself when it opens.
inline constexpr UINT WM_REPORT_READING_DICTIONARY = WM_APP + 2;
inline constexpr UINT WM_REPORT_NATURAL_VOICES = WM_APP + 3;

// The main dialog, for the code that reaches it from elsewhere. Set once, when
// the dialog opens; never cleared.
extern CVelmoraDlg* g_pMainDlg;

// Fills the voice list with the installed voices, each item owning its token;
// the first voice listed is selected.
HRESULT FillVoiceList(HWND hList);

// Where a minimised window draws its icon: centred in the client area, with
// the halves rounded toward zero.
POINT MinimizedIconOrigin(const RECT& client, int cxIcon, int cyIcon);
