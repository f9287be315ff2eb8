#pragma once
// Saves as a test runs them: the request for a text, and the run recorded as
// the save dialog would show it (its log through SaveLog), with its progress,
// hand-overs and summary.

#include "convert/job/SaveJob.h"
#include "convert/log/SaveLog.h"
#include "support/EngineSpeech.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class RecordedLog final : public SaveLogView {
public:
    std::u16string log;
    int handOvers = 0;

    void StartLog(const CString& text) override { log = text.Str(); }
    void AppendLog(const CString& text) override { log += text.Str(); }
    void ScrollLog(int) override {}
    void BeginHandOver() override { ++handOvers; }
    void Progress(long long done, long long total) override
    {
        std::lock_guard lock(m_lock);
        m_progress.emplace_back(done, total);
    }
    std::vector<std::pair<long long, long long>> ProgressSoFar()
    {
        std::lock_guard lock(m_lock);
        return m_progress;
    }

private:
    std::mutex m_lock;  // progress also comes from the voice's thread
    std::vector<std::pair<long long, long long>> m_progress;
};

// The log, and a stop asked for once the first file has ended.
class LoggedSave final : public SaveObserver {
public:
    LoggedSave(RecordedLog& view, SaveJob* stopAfterFirstFile = nullptr)
        : m_log(view), m_stopAfterFirstFile(stopAfterFirstFile)
    {
    }

    void SaveStarted(const SavePlan& plan) override { m_log.SaveStarted(plan); }
    void FileStarted(const FileStart& file) override { m_log.FileStarted(file); }
    void HandOverStarted() override { m_log.HandOverStarted(); }
    void HandOverEnded() override { m_log.HandOverEnded(); }
    void Progress(long long done, long long total) override { m_log.Progress(done, total); }
    void WorkerRefused(const engine::WorkerProgramCheck& worker) override { m_log.WorkerRefused(worker); }
    void FileEnded(const FileEnd& file) override
    {
        m_log.FileEnded(file);
        if (m_stopAfterFirstFile)
            m_stopAfterFirstFile->Stop();
    }
    void PlaylistWritten(const PlaylistEnd& playlist) override { m_log.PlaylistWritten(playlist); }
    void SaveEnded(const SaveSummary& summary) override { m_log.SaveEnded(summary); }

private:
    SaveLog m_log;
    SaveJob* m_stopAfterFirstFile;
};

struct RecordedSave {
    RecordedLog view;
    SaveSummary summary;
};

// A save of `text` with a voice of its own, in 22 kHz 16-bit mono, as WAV.
inline SaveRequest Request(const std::u16string& text, unsigned splitCount = 1500)
{
    SaveRequest request;
    request.text = text;
    request.voice = testsupport::MakeEngineVoice();
    request.splitCount = splitCount;
    return request;
}

inline SaveRequest OneFile(SaveRequest request, const std::filesystem::path& path)
{
    request.kind = SaveKind::OneFile;
    request.destination = path.u16string();
    return request;
}

inline SaveRequest NumberedFiles(SaveRequest request, const std::filesystem::path& folder, const std::u16string& baseName)
{
    request.kind = SaveKind::NumberedFiles;
    request.destination = folder.u16string();
    request.baseName = baseName;
    return request;
}

// Runs the save on this thread; with `stopAfterFirstFile`, stops it once its
// first file has ended.
inline void RunSave(RecordedSave& save, SaveRequest request, bool stopAfterFirstFile = false)
{
    SaveJob job(std::move(request));
    LoggedSave observer(save.view, stopAfterFirstFile ? &job : nullptr);
    save.summary = job.Run(observer);
}
