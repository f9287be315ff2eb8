#include "app/VelmoraApp.h"

#include "app/VelmoraDlg.h"

#include <memory>

BEGIN_MESSAGE_MAP(CVelmoraApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CVelmoraApp::CVelmoraApp()
{
    // Restart support only: no recovery, no autosave, no reopening of files.
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CVelmoraApp theApp;

BOOL CVelmoraApp::InitInstance()
{
    // The toolkit registers its own controls; the call stays for the order of start-up.
    INITCOMMONCONTROLSEX initCtrls;
    initCtrls.dwSize = sizeof(initCtrls);
    initCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&initCtrls);

    CWinApp::InitInstance();
    AfxSetApplicationId(u"" TEMBRIX_APP_ID);

    AfxEnableControlContainer();
    auto shellManager = std::make_unique<CShellManager>();

    // Names where settings would be kept; the program keeps none and writes nothing.
    SetRegistryKey(u"Velmora@472913058");

    CoInitialize(nullptr);
    {
        CVelmoraDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();  // every way out leads to the same shutdown
        shellManager.reset();
        m_pMainWnd = nullptr;
    }  // the dialog and the speech objects it holds go before COM ends
    CoUninitialize();

    // The dialog has closed: end the process without a message loop of its own.
    return FALSE;
}
