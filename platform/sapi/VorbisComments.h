#pragma once
// The tags of an Ogg Opus, Ogg Vorbis or FLAC file, as the Vorbis comments
// players read: name and UTF-8 value, empty texts and unknown numbers left out.

#include "platform/sapi/AudioFileType.h"

#include <string>
#include <utility>
#include <vector>

namespace sapi {

std::vector<std::pair<std::string, std::string>> VorbisComments(const AudioFileTags& tags);

}  // namespace sapi
