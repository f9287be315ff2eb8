/*
 * Maps audio file types to name extensions and back through one table, and gives the rate at which
 * each type is encoded.
 */
#include "platform/sapi/AudioFileType.h"

#include <algorithm>
#include <array>

namespace sapi {

namespace {

struct Known {
    AudioFileType type;
    std::u16string_view extension;
};
// The extensions must stay lower case, since FileTypeOfName lowers only the name's letters. They
// must also stay whole literals, because FileExtension hands out data() as null-terminated text.
constexpr std::array kKnown = {Known{AudioFileType::Wav, u".wav"}, Known{AudioFileType::Mp3, u".mp3"},
                               Known{AudioFileType::Opus, u".opus"}, Known{AudioFileType::OggVorbis, u".ogg"},
                               Known{AudioFileType::Flac, u".flac"}};

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

const char16_t* FileExtension(AudioFileType type)
{
    for (const Known& known : kKnown)
        if (known.type == type)
            return known.extension.data();
    return u".wav";
}

std::optional<AudioFileType> FileTypeOfName(std::u16string_view name)
{
    for (const Known& known : kKnown) {
        // A name needs at least one character before the extension, so ".wav" alone names no type.
        // The check also keeps the subtraction below from wrapping.
        if (name.size() <= known.extension.size())
            continue;
        const std::u16string_view tail = name.substr(name.size() - known.extension.size());
        // For "Talk.MP3" the tail is ".MP3", which matches ".mp3" once lowered.
        if (std::equal(tail.begin(), tail.end(), known.extension.begin(),
                       [](char16_t a, char16_t b) { return Lower(a) == b; }))
            return known.type;
    }
    return std::nullopt;
}

unsigned EncodedRate(AudioFileType type, unsigned rate)
{
    return type == AudioFileType::Opus ? 48000 : rate;
}

}  // namespace sapi
