#include "cli/ConsoleSave.h"

#include "cli/Interruption.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// Draws the progress as the save reports it, ten times a second at most.
class ConsoleProgress final : public SaveObserver {
public:
    explicit ConsoleProgress(ProgressDisplay* display) : m_display(display) {}

    void Progress(long long done, long long total) override
    {
        if (!m_display)
            return;
        const Clock::time_point now = Clock::now();
        if (m_shown && now - m_lastShown < std::chrono::milliseconds(100) && done < total)
            return;
        m_shown = true;
        m_lastShown = now;
        m_display->Show(done, total, std::chrono::duration<double>(now - m_start).count(), m_kept);
    }

    // Files kept from a resumed run took no time: they do not count for the pace.
    void FileEnded(const FileEnd& file) override
    {
        if (file.kept)
            m_kept += file.characters;
    }

private:
    ProgressDisplay* m_display;
    // Written by the save's thread, read by the voice's as well.
    std::atomic<long long> m_kept{0};
    const Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastShown;
    bool m_shown = false;
};

// Watches for Ctrl-C and SIGTERM while a job runs, and stops the job at the first.
class InterruptionWatch {
public:
    explicit InterruptionWatch(SaveJob& job) : m_thread([this, &job] { Watch(job); }) {}

    ~InterruptionWatch()
    {
        {
            std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    void Watch(SaveJob& job)
    {
        std::unique_lock lock(m_lock);
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_finished; }))
            if (Interruption() != 0) {
                // The file being written is closed whole; no further file is begun.
                job.Stop();
                return;
            }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_finished = false;
    std::thread m_thread;  // last: starts once the rest is set up
};

}  // namespace

SaveSummary RunConsoleSave(SaveRequest request, ProgressDisplay* display)
{
    SaveJob job(std::move(request));
    ConsoleProgress progress(display);
    SaveSummary summary;
    {
        const InterruptionWatch watch(job);
        summary = job.Run(progress);
    }
    if (display)
        display->Finish();
    return summary;
}

}  // namespace cli
