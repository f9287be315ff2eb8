#include "convert/job/FileSpeaking.h"

#include "engine/files/AudioFile.h"
#include "platform/base/PathText.h"

namespace {

// The voice's report on one file's text, as the save's progress.
class FileProgress final : public engine::SpeechObserver {
public:
    FileProgress(SaveObserver& observer, long long start, long long total)
        : m_observer(observer), m_start(start), m_total(total)
    {
    }

    void PieceStarted(std::size_t position, std::size_t) override
    {
        m_observer.Progress(m_start + static_cast<long long>(position), m_total);
    }

private:
    SaveObserver& m_observer;
    long long m_start;
    long long m_total;
};

}  // namespace

SpokenFile SpeakIntoFile(engine::Voice& voice, const std::u16string& path, const FileKind& kind,
                         const engine::AudioFormat& format, const TextSpan& span, SaveObserver& observer,
                         const std::atomic<bool>& stop)
{
    engine::Result<std::shared_ptr<engine::AudioFile>> created =
        engine::AudioFile::Create(PathFromUtf16(path), kind.type, format, kind.tags);
    if (!created.Ok())
        return {FileOutcome::Failed, created.GetError()};
    const std::shared_ptr<engine::AudioFile> file = std::move(created).Value();

    SpokenFile result;
    observer.HandOverStarted();
    const engine::Result<> handed = voice.Speak(std::u16string(span.text), file,
                                                std::make_shared<FileProgress>(observer, span.start, span.total));
    if (!handed.Ok()) {
        result = {FileOutcome::NotHandedOver, handed.GetError()};
    } else if (stop) {
        // A stop asked for just before the text was queued has to stop it too.
        voice.Purge();
    }
    observer.HandOverEnded();

    // A failure while the voice writes the file (a full disk) is the file's failure.
    const engine::Result<> spoken = voice.WaitUntilDone();
    if (result.outcome == FileOutcome::Saved && !spoken.Ok())
        result = {FileOutcome::Failed, spoken.GetError()};
    // The file is whole once it is closed, and a close that fails fails the file.
    const engine::Result<> closed = file->Close();
    result.seconds = file->Seconds();
    if (result.outcome == FileOutcome::Saved && !closed.Ok())
        result = {FileOutcome::Failed, closed.GetError()};
    return result;
}
