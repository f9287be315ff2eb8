/*
 * Takes a voice's 16-bit frames into a file through a writer chosen by file type. Create opens
 * that writer, Write and EndOfSpeech feed and flush it, and Close ends it and lets it go. One lock
 * guards the writer, the status and the frame count, so calls from different threads take turns.
 * The first failure stays in the status, and later writes return it without reaching the writer.
 */
#include "engine/files/AudioFile.h"

#include "engine/files/AudioFileWriter.h"

namespace engine {

Result<std::shared_ptr<AudioFile>> AudioFile::Create(const std::string& path, FileType type, const AudioFormat& format,
                                                     const AudioFileTags& tags, FilePlace place,
                                                     const EncodingOptions& encoding)
{
    if (format.channels < 1 || format.channels > 2 || format.rate == 0)
        return Error{Failure::UnsupportedFormat, 0, path, {}};
    const FileTypeInfo& info = InfoOf(type);
    OutputLayout layout{format.rate, format.channels};
    AudioFormat written = format;
    // Only WAV keeps the requested coding; an 8-bit mono request for another type becomes 16-bit
    // mono at the same rate.
    if (type != FileType::Wav)
        written = PcmFormat(layout.rate, 16, layout.channels);
    Result<std::unique_ptr<AudioFileWriter>> writer = info.open(path, written, tags, place, encoding);
    if (!writer.Ok())
        return writer.GetError();
    std::unique_ptr<AudioFileWriter> opened = std::move(writer).Value();
    if (type != FileType::Wav)
        opened = InBackground(std::move(opened), layout.channels);
    return std::shared_ptr<AudioFile>(new AudioFile(std::move(opened), layout));
}

AudioFile::AudioFile(std::unique_ptr<AudioFileWriter> writer, OutputLayout layout)
    : m_writer(std::move(writer)), m_layout(layout)
{
}

AudioFile::~AudioFile()
{
    (void)Close();
}

void AudioFile::MarkChapters(std::vector<std::uint64_t> startFrames)
{
    std::lock_guard lock(m_lock);
    // After Close there is no writer, and the marks are dropped.
    if (m_writer)
        m_writer->MarkChapters(std::move(startFrames));
}

Result<> AudioFile::Close()
{
    std::lock_guard lock(m_lock);
    if (!m_writer)
        return m_status;
    const Result<> closed = m_writer->Close();
    // Without a writer, a second Close, such as the destructor's, just returns the stored status.
    m_writer.reset();
    // A file whose writes failed stays failed, whatever the close says.
    if (m_status.Ok())
        m_status = closed;
    return m_status;
}

double AudioFile::Seconds() const
{
    std::lock_guard lock(m_lock);
    // Frames, not samples, are counted: 44100 at 22050 Hz make 2.0 seconds, mono or stereo.
    return m_layout.rate ? static_cast<double>(m_framesWritten) / m_layout.rate : 0.0;
}

Result<> AudioFile::PrepareForSpeech()
{
    std::lock_guard lock(m_lock);
    // Closed without a failure gives NotReady; an earlier failure is returned as itself.
    if (!m_writer && m_status.Ok())
        return Error{Failure::NotReady};
    return m_status;
}

Result<OutputLayout> AudioFile::Layout()
{
    std::lock_guard lock(m_lock);
    return m_layout;
}

Result<> AudioFile::Write(const std::int16_t* frames, std::size_t frameCount)
{
    std::lock_guard lock(m_lock);
    if (!m_status.Ok())
        return m_status;
    if (!m_writer)
        return Error{Failure::NotReady};
    m_status = m_writer->Write(frames, frameCount);
    if (m_status.Ok())
        m_framesWritten += frameCount;
    return m_status;
}

Result<> AudioFile::EndOfSpeech(bool)
{
    std::lock_guard lock(m_lock);
    if (m_writer && m_status.Ok())
        m_status = m_writer->Flush();
    return m_status;
}

Result<> AudioFile::Status()
{
    std::lock_guard lock(m_lock);
    return m_status;
}

}  // namespace engine
