/*
 * Sends a request for a compressed file to the opener for its type, which reports its own result
 * through `status`.
 */
#include "platform/sapi/AudioFileWriter.h"
#include "platform/sapi/EncodedFileWriters.h"
#include "platform/sapi/Sapi.h"

namespace sapi {

std::unique_ptr<AudioFileWriter> OpenEncodedFile(AudioFileType type, const std::string& path, unsigned rate,
                                                 unsigned channels, const AudioFileTags& tags, HRESULT& status)
{
    switch (type) {
    case AudioFileType::Mp3: return OpenMp3File(path, rate, channels, tags, status);
    case AudioFileType::Opus: return OpenOpusFile(path, rate, channels, tags, status);
    case AudioFileType::OggVorbis: return OpenVorbisFile(path, rate, channels, tags, status);
    case AudioFileType::Flac: return OpenFlacFile(path, rate, channels, tags, status);
    // WAV has no encoder here, so it leaves the switch and shares the E_INVALIDARG exit with
    // values outside the enum.
    case AudioFileType::Wav: break;
    }
    status = E_INVALIDARG;
    return nullptr;
}

}  // namespace sapi
