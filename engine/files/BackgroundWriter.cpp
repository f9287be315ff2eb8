// A writer on a thread of its own. Frames are gathered into blocks of about
// a second and queued; the queue holds a few blocks at most, so a slow disk
// or encoder holds the voice back instead of filling memory.

#include "engine/files/AudioFileWriter.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

namespace {

constexpr std::size_t kBlockFrames = 16384;
constexpr std::size_t kMostQueuedBlocks = 8;

class BackgroundWriter final : public AudioFileWriter {
public:
    BackgroundWriter(std::unique_ptr<AudioFileWriter> writer, unsigned channels)
        : m_writer(std::move(writer)), m_channels(channels), m_thread([this] { Run(); })
    {
    }

    ~BackgroundWriter() override { (void)Close(); }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        m_gathering.insert(m_gathering.end(), frames, frames + frameCount * m_channels);
        if (m_gathering.size() >= kBlockFrames * m_channels)
            QueueGathered();
        std::lock_guard lock(m_lock);
        return m_status;
    }

    Result<> Flush() override
    {
        QueueGathered();
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_queue.empty() && !m_busy; });
        // The thread is idle until the next block, so the writer is ours for now.
        if (m_status.Ok())
            m_status = m_writer->Flush();
        return m_status;
    }

    Result<> Close() override
    {
        if (!m_thread.joinable())
            return m_status;
        QueueGathered();
        {
            std::lock_guard lock(m_lock);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
        // The thread has ended, so the writer is the caller's alone.
        if (m_chapterStarts)
            m_writer->MarkChapters(std::move(*m_chapterStarts));
        const Result<> closed = m_writer->Close();
        if (m_status.Ok())
            m_status = closed;
        return m_status;
    }

    void MarkChapters(std::vector<std::uint64_t> startFrames) override { m_chapterStarts = std::move(startFrames); }

private:
    void QueueGathered()
    {
        if (m_gathering.empty())
            return;
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_queue.size() < kMostQueuedBlocks; });
        m_queue.push_back(std::move(m_gathering));
        m_gathering = {};
        m_gathering.reserve(kBlockFrames * m_channels);
        m_changed.notify_all();
    }

    void Run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_ending; });
            if (m_queue.empty())
                return;
            std::vector<std::int16_t> block = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            const bool failed = !m_status.Ok();
            lock.unlock();
            m_changed.notify_all();
            // After a failure the blocks are dropped: the file is given up.
            const Result<> hr = failed ? Result<>() : m_writer->Write(block.data(), block.size() / m_channels);
            lock.lock();
            if (m_status.Ok())
                m_status = hr;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::unique_ptr<AudioFileWriter> m_writer;
    unsigned m_channels;
    std::vector<std::int16_t> m_gathering;  // the caller's side only
    std::optional<std::vector<std::uint64_t>> m_chapterStarts;  // the caller's side only

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::vector<std::int16_t>> m_queue;
    bool m_busy = false;
    bool m_ending = false;
    Result<> m_status;
    std::thread m_thread;  // last: starts once everything it uses is set up
};

}  // namespace

std::unique_ptr<AudioFileWriter> InBackground(std::unique_ptr<AudioFileWriter> writer, unsigned channels)
{
    return std::make_unique<BackgroundWriter>(std::move(writer), channels);
}

}  // namespace engine
