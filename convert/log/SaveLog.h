#pragma once
// The save dialog's status log, made from a save's events: every line, in
// the order and with the scrolling the save dialog has always shown, and the
// wait cursor and progress passed on to the dialog.

#include "convert/job/SaveEvents.h"
#include "platform/afxcore/CString.h"

// What the log is written into: the save dialog, or a test's record.
class SaveLogView {
public:
    virtual ~SaveLogView() = default;

    // The log: replaced whole by the first lines of a save, then added to.
    virtual void StartLog(const CString& text) = 0;
    virtual void AppendLog(const CString& text) = 0;
    // Scrolls the log down by that many lines.
    virtual void ScrollLog(int lines) = 0;
    // While the text is handed to the voice (the wait cursor).
    virtual void BeginHandOver() {}
    virtual void EndHandOver() {}
    // `done` of `total` characters come before the text being spoken now;
    // from the thread that saves or the voice's.
    virtual void Progress(long long done, long long total) {}
};

class SaveLog final : public SaveObserver {
public:
    explicit SaveLog(SaveLogView& view) : m_view(view) {}

    void SaveStarted(const SavePlan& plan) override;
    void FileStarted(const FileStart& file) override;
    void HandOverStarted() override { m_view.BeginHandOver(); }
    void HandOverEnded() override { m_view.EndHandOver(); }
    void Progress(long long done, long long total) override { m_view.Progress(done, total); }
    void WorkerRefused(const engine::WorkerProgramCheck& worker) override;
    void FileEnded(const FileEnd& file) override;
    void PlaylistWritten(const PlaylistEnd& playlist) override;
    void SaveEnded(const SaveSummary& summary) override;

private:
    SaveLogView& m_view;
    SaveKind m_kind = SaveKind::OneFile;
    int m_scroll = 0;  // lines the log of numbered files is scrolled by: 3 more for each file's result
    bool m_workerRefused = false;  // said once a save
};
