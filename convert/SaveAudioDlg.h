#pragma once
// The save dialog: the number of characters per file, "暂不分割" to save one
// file, the file type, "按章节分割", and the status log. "保存" starts a worker
// thread that asks where to save and runs a save job (convert/job/), which
// reports into the log.

#include "convert/job/SaveJob.h"
#include "platform/afx/Afx.h"
#include "platform/base/FileIdentity.h"
#include "res/resource.h"

#include <atomic>
#include <chrono>
#include <optional>

class CSaveAudioDlg : public CDialogEx, public SaveReport {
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

    // The two saves as the worker runs them: each asks for its destination,
    // then runs the job the worker read from the main dialog.
    void SaveSingleFile();
    void SaveSplitFiles();

    // What the worker reads from the main dialog when it starts.
    struct Source {
        SaveJob job;
        CString fileTitle;                       // proposed as the name of the output
        CString textFolder;                      // where the file dialog starts, if set
        std::optional<FileIdentity> textFile;    // never saved over
    };
    Source m_source;

    // The save job's report.
    void StartLog(const CString& text) override;
    void AppendLog(const CString& text) override { AppendStatus(text); }
    void ScrollLog(int lines) override { ScrollStatus(lines); }
    void Progress(int done, int total) override;
    void BeginHandOver() override { BeginWaitCursor(); }
    void EndHandOver() override { EndWaitCursor(); }
    bool StopRequested() const override { return m_stopRequested.load(); }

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
    bool m_saving = false;           // a worker runs (user-interface thread only)
    bool m_closeWhenDone = false;    // closing waits for the worker
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_progressTotal{0};
    std::atomic<int> m_progressDone{0};
    // When the job first reported progress: the pace of the save counts from
    // there, not from the file dialog before it.
    std::atomic<std::chrono::steady_clock::rep> m_progressStarted{0};
    CString m_caption;               // the caption without the progress
};

// The worker thread: runs one save for the save dialog passed in pParam.
UINT SaveThreadProc(LPVOID pParam);

// Posted by the worker to its dialog as its last act.
inline constexpr UINT WM_SAVE_THREAD_ENDED = WM_APP + 1;
