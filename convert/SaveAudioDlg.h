#pragma once
// The save dialog: the number of characters per file, "暂不分割" to save one
// file, and the status log. "保存" starts a worker thread that asks where to
// save and converts the main dialog's text, logging each step.

#include "platform/afx/Afx.h"
#include "res/resource.h"

#include <atomic>

class CSaveAudioDlg : public CDialogEx {
public:
    explicit CSaveAudioDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_SAVE_AUDIO };

    CWinThread* m_pSaveThread = nullptr;  // the last save started
    CString m_strStatus;                  // the whole text of the status log
    UINT m_nSplitCount = 1500;            // characters per file when splitting

    // The status log, for the worker.
    void ShowStatus();
    void AppendStatus(LPCWSTR text);
    void ScrollStatus(int lines);

    void SaveSingleFile();
    void SaveSplitFiles();

    // Set when the user closes the dialog during a save: the worker stops at
    // the next point it can.
    bool StopRequested() const { return m_stopRequested.load(); }

    // The worker tells how much of the text it has handed over: the length of
    // the whole text, and how many characters came before the text now spoken.
    void SetProgressScope(int total) { m_progressTotal = total; }
    void SetProgressDone(int done) { m_progressDone = done; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;

    afx_msg void OnBnClickedSave();
    afx_msg void OnBnClickedMinimize();
    afx_msg LRESULT OnSaveThreadEnded(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    bool m_saving = false;           // a worker runs (user-interface thread only)
    bool m_closeWhenDone = false;    // closing waits for the worker
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_progressTotal{0};
    std::atomic<int> m_progressDone{0};
    CString m_caption;               // the caption without the progress
};

// The worker thread: runs one conversion for the save dialog passed in pParam.
UINT SaveThreadProc(LPVOID pParam);

// Posted by the worker to its dialog as its last act.
inline constexpr UINT WM_SAVE_THREAD_ENDED = WM_APP + 1;
