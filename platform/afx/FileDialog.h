#pragma once
// The standard open and save dialogs. Filters are written as the program writes
// them ("text|pattern;pattern|...|"); the default extension is added to a name
// typed without one.

#include "platform/afx/Wnd.h"

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// The fields of the dialog's set-up that the program sets before DoModal.
struct OPENFILENAMEW {
    // The folder the dialog starts in. Without one, it starts in the folder
    // last chosen in a file dialog during this run, or else in the user's
    // home folder; nothing is remembered from one run to the next.
    LPCWSTR lpstrInitialDir = nullptr;
};

class CFileDialog {
public:
    // The dialog object keeps the calling thread in the COM apartment from its
    // construction to its destruction, as the system's dialog does on Windows.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with a name chosen, IDCANCEL otherwise. May be called from any
    // thread: the dialog runs on the user-interface thread while the caller waits.
    virtual INT_PTR DoModal();

    CString GetPathName() const;   // the full path
    CString GetFileTitle() const;  // the last component without its last extension

    // The filter as the toolkit takes it: one "text (patterns)" line per entry.
    static std::vector<CString> ParseFilter(LPCWSTR lpszFilter);

    OPENFILENAMEW m_ofn;

private:
    BOOL m_bOpenFileDialog;
    CString m_defExt;
    CString m_fileName;
    DWORD m_dwFlags;
    CString m_filter;
    CWnd* m_pParentWnd;
    CString m_pathName;
};

// The name of the file at `path` without its folder and its last extension:
// the title a file dialog gives for it, for files that come another way.
CString FileTitleOfPath(const CString& path);
