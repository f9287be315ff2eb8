#pragma once
// The encoders behind OpenEncodedFile, one per library: each opens its file
// with the tags in place, or returns null with the failure in `status` and
// leaves no file behind.

#include "platform/sapi/AudioFileWriter.h"

namespace sapi {

std::unique_ptr<AudioFileWriter> OpenMp3File(const std::string& path, unsigned rate, unsigned channels,
                                             const AudioFileTags& tags, HRESULT& status);
std::unique_ptr<AudioFileWriter> OpenOpusFile(const std::string& path, unsigned rate, unsigned channels,
                                              const AudioFileTags& tags, HRESULT& status);
std::unique_ptr<AudioFileWriter> OpenVorbisFile(const std::string& path, unsigned rate, unsigned channels,
                                                const AudioFileTags& tags, HRESULT& status);
std::unique_ptr<AudioFileWriter> OpenFlacFile(const std::string& path, unsigned rate, unsigned channels,
                                              const AudioFileTags& tags, HRESULT& status);

}  // namespace sapi
