#pragma once
// The save dialog: the number of characters per file, "暂不分割" to save one
// file, the file type, "按章节分割", and the status log. "保存" gathers the
// save (the text, the voice, its format and these choices), asks where to
// save it, and then starts a worker thread that runs the save job
// (convert/job/) and writes its events into the log.

#include "convert/job/SaveJob.h"
#include "convert/log/SaveLog.h"
#include "platform/afx/Afx.h"
#include "res/resource.h"

#include <atomic>
#include <chrono>
#include <memory>

class CSaveAudioDlg : public CDialogEx, public SaveLogView {
public:
    explicit CSaveAudioDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_SAVE_AUDIO };

    CWinThread* m_pSaveThread = nullptr;  // the last save started
    CString m_strStatus;                  // the whole text of the status log
    UINT m_nSplitCount = 1500;            // characters per file when splitting

    // The status log.
    void ShowStatus();
    void AppendStatus(LPCWSTR text);
    void ScrollStatus(int lines);

    // The two saves, on the user-interface thread: each asks for its
    // destination and, given one, starts the worker that saves there;
    // otherwise the save ends as a worker ends.
    void SaveSingleFile();
    void SaveSplitFiles();

    // The save the worker runs, made whole before it starts: the worker
    // reads nothing from the windows.
    std::unique_ptr<SaveJob> m_job;

    // The save's log.
    void StartLog(const CString& text) override;
    void AppendLog(const CString& text) override { AppendStatus(text); }
    void ScrollLog(int lines) override { ScrollStatus(lines); }
    void Progress(long long done, long long total) override;
    void BeginHandOver() override { BeginWaitCursor(); }
    void EndHandOver() override { EndWaitCursor(); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;

    afx_msg void OnBnClickedSave();
    afx_msg void OnBnClickedMinimize();
    afx_msg void OnBnClickedNoSplit();
    afx_msg LRESULT OnSaveThreadEnded(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    // The text, the voice, the user's `userWords` and the choices of the
    // save about to start.
    SaveRequest GatherRequest(std::shared_ptr<const reading::UserDictionary> userWords);
    // Runs `m_request` on a worker thread, saving to `destination`.
    void StartWorker(SaveKind kind, const CString& destination, const CString& baseName);
    // The save ends without a worker, as if one had run and ended.
    void EndWithoutWorker();

    SaveRequest m_request;           // gathered when "保存" is pressed
    CString m_fileTitle;             // proposed as the name of the output
    CString m_textFolder;            // where the file dialogs start, if set
    bool m_saving = false;           // a save runs (user-interface thread only)
    bool m_closeWhenDone = false;    // closing waits for the worker
    std::atomic<long long> m_progressTotal{0};
    std::atomic<long long> m_progressDone{0};
    // When the job first reported progress: the pace of the save counts from
    // there, not from the file dialog before it.
    std::atomic<std::chrono::steady_clock::rep> m_progressStarted{0};
    CString m_caption;               // the caption without the progress
};

// The worker thread: runs the save job of the save dialog passed in pParam.
UINT SaveThreadProc(LPVOID pParam);

// Posted to the dialog when a save has ended: by its worker as its last act,
// or by the dialog itself when no worker was started.
inline constexpr UINT WM_SAVE_THREAD_ENDED = WM_APP + 1;
