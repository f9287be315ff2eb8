#include "platform/afx/WinApp.h"

#include "platform/afxcore/Resources.h"
#include "platform/afx/detail/QtText.h"
#include "platform/afx/detail/UiThread.h"
#include "platform/afx/detail/WindowRecord.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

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

void AfxSetApplicationId(LPCWSTR id)
{
    QGuiApplication::setDesktopFileName(afx::detail::ToQString(CString(id)));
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

// Worker threads not yet joined, by the number they were started with.
std::mutex g_workersLock;
std::map<std::uint64_t, std::thread> g_workers;
std::uint64_t g_nextWorker = 1;

void JoinWorker(std::uint64_t key)
{
    std::thread finished;
    {
        std::lock_guard lock(g_workersLock);
        const auto it = g_workers.find(key);
        if (it == g_workers.end())
            return;  // already joined at shutdown
        finished = std::move(it->second);
        g_workers.erase(it);
    }
    finished.join();
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT, DWORD, void*)
{
    auto* thread = new CWinThread;
    std::lock_guard lock(g_workersLock);
    const std::uint64_t key = g_nextWorker++;
    g_workers.emplace(key, std::thread([thread, pfnThreadProc, pParam, key] {
        pfnThreadProc(pParam);
        if (thread->m_bAutoDelete)
            delete thread;
        // The user-interface thread joins this thread once it has returned,
        // which releases its stack; the join waits only for that return.
        afx::detail::PostToUiThread([key] { JoinWorker(key); });
    }));
    return thread;
}

void AfxJoinWorkerThreads()
{
    std::map<std::uint64_t, std::thread> workers;
    {
        std::lock_guard lock(g_workersLock);
        workers.swap(g_workers);
    }
    for (auto& [key, worker] : workers)
        worker.join();
}
