// The save's worker thread: started once the save has its destination, it
// runs the save job and writes the job's events into the dialog's log.

#include "convert/SaveAudioDlg.h"
#include "convert/TextFileGuard.h"

void CSaveAudioDlg::StartWorker(SaveKind kind, const CString& destination, const CString& baseName)
{
    m_request.kind = kind;
    m_request.destination = destination.Str();
    m_request.baseName = baseName.Str();
    m_job = std::make_unique<SaveJob>(m_request);
    m_pSaveThread = AfxBeginThread(SaveThreadProc, this, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
}

void CSaveAudioDlg::EndWithoutWorker()
{
    PostMessage(WM_SAVE_THREAD_ENDED);
}

UINT SaveThreadProc(LPVOID pParam)
{
    auto* dlg = static_cast<CSaveAudioDlg*>(pParam);
    SaveLog log(*dlg);
    const SaveSummary summary = dlg->m_job->Run(log);
    // A destination that would write over the text ends the save as a
    // cancelled file dialog does, with the user told why.
    if (summary.refusedTarget)
        RefuseTheTextFileAsTarget(CString(*summary.refusedTarget));
    // The dialog relabels its buttons when it handles this message, and may
    // close from then on; this thread no longer touches it.
    dlg->PostMessage(WM_SAVE_THREAD_ENDED);
    return 0;
}
