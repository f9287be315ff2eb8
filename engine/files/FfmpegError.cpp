/*
 * Passes running out of memory on as its own kind before any text is made; av_strerror words the
 * rest.
 */
#include "engine/files/FfmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace engine {

Error FfmpegError(int code)
{
    if (code == AVERROR(ENOMEM))
        return Error{Failure::OutOfMemory};
    // Zeroed, so it starts as an ended string.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return Error{Failure::Failed, 0, {}, text};
}

}  // namespace engine
