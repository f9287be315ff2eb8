#pragma once
// Turning a RIFF WAV file that has grown past 4 GiB into RF64 in place (EBU
// Tech 3306). The file must hold a 28-byte JUNK chunk before its data, as the
// WAV writer reserves one: the JUNK chunk's room becomes the "ds64" chunk,
// which goes first, so the data does not move.

#include "engine/Result.h"

#include <cstdint>

namespace engine {

// The size of the chunk reserved for the switch, its 8-byte head included.
inline constexpr unsigned kReservedChunkBytes = 36;

// A RIFF file can describe data up to this size; past it the file must be RF64.
inline constexpr std::uint64_t kLargestRiffFile = 0xFFFFFFFFULL + 8;

// Writes an RF64 header for the file open as fd, whose sample frames are
// blockAlign bytes each, describing everything from the data chunk to the end
// of the file. Works on a RIFF header with a JUNK chunk or on an RF64 header.
Result<> WriteRf64Header(int fd, unsigned blockAlign);

}  // namespace engine
