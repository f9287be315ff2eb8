#pragma once
// What writes the frames of an audio file: WAV as the format says, or an
// encoder. Writers are used from one thread at a time. Each opener creates
// its file (locked against other saves while it is written) or fails and
// leaves no file behind.

#include "engine/files/FileTypes.h"

#include <cstdint>
#include <utility>

namespace engine {

class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    // Interleaved 16-bit frames at the writer's rate and channels.
    virtual Result<> Write(const std::int16_t* frames, std::size_t frameCount) = 0;
    // Makes everything written so far readable where the type allows it.
    virtual Result<> Flush() = 0;
    // Where each of the tags' chapters starts, in frames from the start of
    // the file, in order; given before Close. Chapters the audio never
    // reached (a stopped save) have no start: each type leaves them out, or
    // where its room was reserved, starts them at the end.
    virtual void MarkChapters(std::vector<std::uint64_t> startFrames) {}
    // Completes the file; nothing is written after.
    virtual Result<> Close() = 0;
};

// A writer of type W opened with `arguments` (W::Open), or why it could not be.
template <typename W, typename... Arguments>
Result<std::unique_ptr<AudioFileWriter>> OpenedWriter(Arguments&&... arguments)
{
    auto writer = std::make_unique<W>();
    if (Result<> opened = writer->Open(std::forward<Arguments>(arguments)...); !opened.Ok())
        return opened.GetError();
    return std::unique_ptr<AudioFileWriter>(std::move(writer));
}

// A WAV file in `format`'s coding, rate and channels; no tags.
Result<std::unique_ptr<AudioFileWriter>> OpenWavFile(const std::string& path, const AudioFormat& format,
                                                     const AudioFileTags& tags, FilePlace place,
                                                     const EncodingOptions& encoding);
// Compressed files of 16-bit speech at `format`'s rate (one the type takes)
// and channels, tagged. They take the frames on the caller's thread (see
// InBackground): MP3, Opus and M4B encode runs of them on a pool of threads
// as `encoding` says and join them there; Ogg Vorbis and FLAC encode on the
// caller's thread.
Result<std::unique_ptr<AudioFileWriter>> OpenMp3File(const std::string& path, const AudioFormat& format,
                                                     const AudioFileTags& tags, FilePlace place,
                                                     const EncodingOptions& encoding);
Result<std::unique_ptr<AudioFileWriter>> OpenOpusFile(const std::string& path, const AudioFormat& format,
                                                      const AudioFileTags& tags, FilePlace place,
                                                      const EncodingOptions& encoding);
Result<std::unique_ptr<AudioFileWriter>> OpenVorbisFile(const std::string& path, const AudioFormat& format,
                                                        const AudioFileTags& tags, FilePlace place,
                                                        const EncodingOptions& encoding);
Result<std::unique_ptr<AudioFileWriter>> OpenFlacFile(const std::string& path, const AudioFormat& format,
                                                      const AudioFileTags& tags, FilePlace place,
                                                      const EncodingOptions& encoding);
Result<std::unique_ptr<AudioFileWriter>> OpenM4bFile(const std::string& path, const AudioFormat& format,
                                                     const AudioFileTags& tags, FilePlace place,
                                                     const EncodingOptions& encoding);

// Runs `writer` on a thread of its own, so that encoding goes on beside the
// synthesis; Write queues the frames and returns the first failure so far.
std::unique_ptr<AudioFileWriter> InBackground(std::unique_ptr<AudioFileWriter> writer, unsigned channels);

}  // namespace engine
