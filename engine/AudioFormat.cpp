/*
 * Lists the offered formats and finds them by name, walking the header's compile-time table by
 * index, so its order is kept.
 */
#include "engine/AudioFormat.h"

#include <strings.h>

namespace engine {

std::vector<AudioFormat> OfferedFormats()
{
    std::vector<AudioFormat> formats;
    for (std::size_t i = 0; i < kOfferedFormatCount; ++i)
        formats.push_back(OfferedFormat(i));
    return formats;
}

std::optional<AudioFormat> OfferedFormatNamed(std::string_view name)
{
    // strcasecmp reads up to a NUL, which a string_view need not have, so the name is copied.
    const std::string wanted(name);
    for (std::size_t i = 0; i < kOfferedFormatCount; ++i)
        if (strcasecmp(FormatNameOf(OfferedFormat(i)).data(), wanted.c_str()) == 0)
            return OfferedFormat(i);
    return std::nullopt;
}

std::string FormatName(const AudioFormat& format)
{
    return FormatNameOf(format).data();
}

}  // namespace engine
