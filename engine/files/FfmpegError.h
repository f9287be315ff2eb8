#pragma once
// A failure FFmpeg's libraries reported by an AVERROR code, as this engine's
// error: running out of memory keeps its own kind, anything else is a failure
// carrying FFmpeg's own words for it.

#include "engine/Result.h"

namespace engine {

Error FfmpegError(int code);

}  // namespace engine
