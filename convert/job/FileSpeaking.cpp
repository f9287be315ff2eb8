#include "convert/job/FileSpeaking.h"

#include "engine/files/AudioFile.h"
#include "platform/base/PathText.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

namespace {

// The voice's report on one file's text: the save's progress, and the frame
// where the audio reaches each place the save needs to time.
class FileProgress final : public engine::SpeechObserver {
public:
    FileProgress(SaveObserver& observer, const TextSpan& span, const TimedPlaces& places)
        : m_observer(observer), m_start(span.start), m_total(span.total), m_chapterStarts(span.chapterStarts),
          m_chapterFollows(span.chapterFollows), m_before(span.before), m_after(span.after)
    {
        std::merge(places.chapters.begin(), places.chapters.end(), places.sentences.begin(), places.sentences.end(),
                   std::back_inserter(m_places));
        m_places.erase(std::unique(m_places.begin(), m_places.end()), m_places.end());
    }

    std::vector<std::size_t> TimedPositions() override { return m_places; }
    std::vector<std::size_t> ChapterStarts() override { return m_chapterStarts; }
    bool ChapterFollows() override { return m_chapterFollows; }
    std::u16string TextBefore() override { return m_before; }
    std::u16string TextAfter() override { return m_after; }

    void PieceStarted(std::size_t position, std::size_t, std::uint64_t frame) override
    {
        m_observer.Progress(m_start + static_cast<long long>(position), m_total);
        std::lock_guard lock(m_lock);
        if (std::binary_search(m_places.begin(), m_places.end(), position))
            m_frames[position] = frame;
    }

    // The frames of those of `places` the audio reached, stopping at the
    // first it did not.
    std::vector<std::uint64_t> FramesOf(const std::vector<std::size_t>& places)
    {
        std::lock_guard lock(m_lock);
        std::vector<std::uint64_t> frames;
        for (const std::size_t place : places) {
            const auto found = m_frames.find(place);
            if (found == m_frames.end())
                break;
            frames.push_back(found->second);
        }
        return frames;
    }

private:
    SaveObserver& m_observer;
    long long m_start;
    long long m_total;
    std::vector<std::size_t> m_places;
    std::vector<std::size_t> m_chapterStarts;
    bool m_chapterFollows;
    std::u16string m_before, m_after;
    std::mutex m_lock;
    std::map<std::size_t, std::uint64_t> m_frames;
};

}  // namespace

SpokenFile SpeakIntoFile(engine::Voice& voice, const std::u16string& path, const FileKind& kind,
                         const engine::AudioFormat& format, const TextSpan& span, const TimedPlaces& places,
                         SaveObserver& observer, const std::atomic<bool>& stop)
{
    engine::Result<std::shared_ptr<engine::AudioFile>> created =
        engine::AudioFile::Create(PathFromUtf16(path), kind.type, format, kind.tags, kind.place, kind.encoding);
    SpokenFile result;
    auto fail = [&](FileOutcome outcome, const engine::Error& error) {
        result.outcome = outcome;
        result.error = error;
    };
    if (!created.Ok()) {
        fail(FileOutcome::Failed, created.GetError());
        return result;
    }
    const std::shared_ptr<engine::AudioFile> file = std::move(created).Value();

    observer.HandOverStarted();
    const auto progress = std::make_shared<FileProgress>(observer, span, places);
    const engine::Result<> handed = voice.Speak(std::u16string(span.text), file, progress);
    if (!handed.Ok()) {
        fail(FileOutcome::NotHandedOver, handed.GetError());
    } else if (stop) {
        // A stop asked for just before the text was queued has to stop it too.
        voice.Purge();
    }
    observer.HandOverEnded();

    // A failure while the voice writes the file (a full disk) is the file's failure.
    const engine::Result<> spoken = voice.WaitUntilDone();
    if (const std::optional<engine::WorkerProgramCheck> refused = voice.RefusedWorkerProgram())
        observer.WorkerRefused(*refused);
    if (result.outcome == FileOutcome::Saved && !spoken.Ok())
        fail(FileOutcome::Failed, spoken.GetError());
    if (!places.chapters.empty())
        file->MarkChapters(progress->FramesOf(places.chapters));
    // The file is whole once it is closed, and a close that fails fails the file.
    const engine::Result<> closed = file->Close();
    result.seconds = file->Seconds();
    if (const engine::Result<engine::OutputLayout> layout = file->Layout(); layout.Ok() && layout->rate)
        for (const std::uint64_t frame : progress->FramesOf(places.sentences))
            result.sentenceSeconds.push_back(static_cast<double>(frame) / layout->rate);
    if (result.outcome == FileOutcome::Saved && !closed.Ok())
        fail(FileOutcome::Failed, closed.GetError());
    return result;
}
