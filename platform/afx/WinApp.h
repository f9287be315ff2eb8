#pragma once
// The application object and the platform's start-up steps. The program
// defines one static CWinApp-derived object; the platform's entry point calls
// its InitInstance once the toolkit is up.

#include "platform/afx/Wnd.h"

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    // A worker's object is deleted by the platform when its thread ends.
    BOOL m_bAutoDelete = TRUE;

    virtual BOOL InitInstance();
    // Runs the thread's message loop; used only when InitInstance returns TRUE.
    virtual int Run();
    virtual int ExitInstance();
};

inline constexpr int THREAD_PRIORITY_NORMAL = 0;

// Starts a worker thread running pfnThreadProc(pParam). The thread runs at
// once; its object is deleted when it ends, and the user-interface thread
// joins it then. Threads still running when the program's user interface has
// ended are waited for before the process exits.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
// Waits for every worker thread not yet joined (called at shutdown).
void AfxJoinWorkerThreads();

inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

class CWinApp : public CWinThread {
public:
    // Without a name the application is named after its executable: the
    // original file name its version record gives, less its extension.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;

    BOOL InitInstance() override;

    // Records the key that profile settings would be kept under. The program
    // keeps no settings, so nothing is ever read or written under it.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);

    HICON LoadIcon(UINT nIDResource) const;

    afx_msg void OnHelp();

    DECLARE_MESSAGE_MAP()

private:
    friend void AfxSetAppName(CWinApp*);
    CString m_appName;
    CString m_registryKey;
};

CWinApp* AfxGetApp();
// Names an application constructed without a name; called by the platform at start.
void AfxSetAppName(CWinApp* app);
CWnd* AfxGetMainWnd();
// The name every message box carries as its title.
CString AfxGetAppName();
// The id the desktop knows the program by: its desktop entry's name without
// ".desktop". Window managers match the program's windows to that entry by
// it (on Wayland it is the app id), for its icon and name in docks.
void AfxSetApplicationId(LPCWSTR id);

// The toolkit creates its controls and containers itself; these calls do
// nothing on this platform and are kept so start-up reads in its order.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
void AfxEnableControlContainer();

// Shell integration of dialogs; no dialog of this platform needs any.
class CShellManager {};
