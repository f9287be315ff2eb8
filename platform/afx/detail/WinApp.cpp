#include "platform/afx/WinApp.h"

#include "platform/afx/Resources.h"
#include "platform/afx/detail/Window.h"

#include <QCoreApplication>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {
CWinApp* g_app = nullptr;
}

BOOL CWinThread::InitInstance()
{
    return TRUE;
}

int CWinThread::Run()
{
    return QCoreApplication::exec();
}

int CWinThread::ExitInstance()
{
    return 0;
}

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR lpszAppName)
{
    if (lpszAppName) {
        m_appName = lpszAppName;
        m_pszAppName = m_appName.GetString();
    }
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    // Restart registration has no counterpart on this platform; a restarted
    // program is an ordinary start.
    return TRUE;
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey)
{
    m_registryKey = lpszRegistryKey;
    m_pszRegistryKey = m_registryKey.GetString();
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    // Icon handles are shared for the life of the process, as loaded icons are.
    static std::map<UINT, HICON__> icons;
    const IconResource* resource = AfxFindIconResource(nIDResource);
    if (!resource)
        return nullptr;
    auto [it, inserted] = icons.try_emplace(nIDResource);
    if (inserted)
        it->second.icon = QIcon(QString::fromUtf8(resource->path));
    return &it->second;
}

void CWinApp::OnHelp()
{
    // The program has no help file.
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

namespace {

CString NameFromVersionRecord()
{
    const VersionRecord* version = AfxGetResourceModule().version;
    if (!version || !version->originalFilename)
        return CString(u"");
    CString name(version->originalFilename);
    const int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

// Names an application constructed without a name after its executable.
void AfxSetAppName(CWinApp* app)
{
    if (app && !app->m_pszAppName) {
        app->m_appName = NameFromVersionRecord();
        app->m_pszAppName = app->m_appName.GetString();
    }
}

CString AfxGetAppName()
{
    if (g_app && g_app->m_pszAppName)
        return CString(g_app->m_pszAppName);
    return NameFromVersionRecord();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    return TRUE;
}

void AfxEnableControlContainer() {}

namespace {

std::mutex g_workersLock;
std::vector<std::thread> g_workers;

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT, DWORD, void*)
{
    auto* thread = new CWinThread;
    std::lock_guard lock(g_workersLock);
    g_workers.emplace_back([thread, pfnThreadProc, pParam] {
        pfnThreadProc(pParam);
        if (thread->m_bAutoDelete)
            delete thread;
    });
    return thread;
}

void AfxJoinWorkerThreads()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(g_workersLock);
        workers.swap(g_workers);
    }
    for (std::thread& worker : workers)
        if (worker.joinable())
            worker.join();
}
