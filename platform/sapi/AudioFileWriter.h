#pragma once
// What writes the frames of a speech stream into its file: WAV as the format
// record says, or an encoder. Writers are used from one thread at a time.

#include "platform/com/ComBase.h"
#include "platform/sapi/AudioFileType.h"

#include <cstdint>
#include <memory>
#include <string>

struct WAVEFORMATEX;

namespace sapi {

class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    // Interleaved 16-bit frames at the writer's rate and channels.
    virtual HRESULT Write(const std::int16_t* frames, std::size_t frameCount) = 0;
    // Makes everything written so far readable where the type allows it.
    virtual HRESULT Flush() = 0;
    // Completes the file; nothing is written after.
    virtual HRESULT Close() = 0;
};

// A WAV file in the record's format, or null with the failure in `status`.
std::unique_ptr<AudioFileWriter> OpenWavFile(const std::string& path, const WAVEFORMATEX& format, HRESULT& status);

// A compressed file of `type` (not Wav) of 16-bit speech at `rate` (one the
// type takes) and `channels`, tagged with `tags`; null with the failure in
// `status`, and then no file is left behind.
std::unique_ptr<AudioFileWriter> OpenEncodedFile(AudioFileType type, const std::string& path, unsigned rate,
                                                 unsigned channels, const AudioFileTags& tags, HRESULT& status);

// Runs `writer` on a thread of its own, so that encoding goes on beside the
// synthesis; Write queues the frames and returns the first failure so far.
std::unique_ptr<AudioFileWriter> InBackground(std::unique_ptr<AudioFileWriter> writer, unsigned channels);

}  // namespace sapi
