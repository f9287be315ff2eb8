#pragma once
// An audio file a voice speaks into: WAV in the format's coding, or a
// compressed type encoded on a thread of its own beside the synthesis. The
// file is created (or replaced) and locked against other saves when it is
// made, and complete once it is closed or its last owner lets it go. A failed
// write makes every later write, and the speech into the file, fail.

#include "engine/Output.h"
#include "engine/files/FileTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioFileWriter;

class AudioFile final : public Output {
public:
    // Creates the file at `path` (bytes, as the system names it), replacing
    // one that is there; `place` says what may stand at its name. WAV is
    // written in `format` as it is; the compressed types take 16-bit speech
    // at `format`'s rate (Opus at 48 kHz) and channels, with `tags`.
    static Result<std::shared_ptr<AudioFile>> Create(const std::string& path, FileType type, const AudioFormat& format,
                                                     const AudioFileTags& tags = {},
                                                     FilePlace place = FilePlace::Named,
                                                     const EncodingOptions& encoding = {});
    ~AudioFile() override;

    // Where each of the chapters named in the tags starts, in frames at the
    // layout's rate from the start of the file; see AudioFileWriter.
    void MarkChapters(std::vector<std::uint64_t> startFrames);
    // Completes and closes the file; a file whose writes failed stays failed.
    Result<> Close();
    // The seconds of audio written into the file so far.
    double Seconds() const;

    Result<> PrepareForSpeech() override;
    Result<OutputLayout> Layout() override;
    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override;
    Result<> EndOfSpeech(bool purged) override;
    Result<> Status() override;

private:
    AudioFile(std::unique_ptr<AudioFileWriter> writer, OutputLayout layout);

    mutable std::mutex m_lock;
    std::unique_ptr<AudioFileWriter> m_writer;  // null once closed
    OutputLayout m_layout;                      // what the voice delivers
    std::uint64_t m_framesWritten = 0;
    Result<> m_status;
};

}  // namespace engine
