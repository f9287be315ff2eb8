#pragma once
// The tags of an Ogg Opus, Ogg Vorbis or FLAC file, as the Vorbis comments
// players read: name and UTF-8 value, empty texts and unknown numbers left out.

#include "engine/files/FileTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

std::vector<std::pair<std::string, std::string>> VorbisComments(const AudioFileTags& tags);

// The cover of an Ogg file as its players read it: METADATA_BLOCK_PICTURE,
// a FLAC picture block in base64. It goes after the other comments, so that
// the chapters' times are found within the header's first bytes.
std::pair<std::string, std::string> CoverComment(const CoverImage& cover);

// The serial number of an Ogg file's stream, from its tags: the same file
// gets the same bytes on every save, and the pieces of one book (other
// titles, other track numbers) get different numbers, so that even files
// joined end to end stay valid Ogg.
std::uint32_t OggSerialNumber(const AudioFileTags& tags);

}  // namespace engine
