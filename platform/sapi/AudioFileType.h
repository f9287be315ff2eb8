#pragma once
// The kinds of file a speech stream writes: WAV as the format record says,
// or compressed audio with tags, at the record's rate and channels.

#include <optional>
#include <string>
#include <string_view>

namespace sapi {

enum class AudioFileType { Wav, Mp3, Opus, OggVorbis, Flac };

// What a compressed file says about itself (ID3 for MP3, Vorbis comments for
// Ogg and FLAC). Empty texts and a track of 0 are left out; the number of
// tracks goes with the track's own number.
struct AudioFileTags {
    std::u16string title;
    std::u16string album;
    std::u16string artist;
    int track = 0;
    int trackTotal = 0;
};

// ".wav", ".mp3", ".opus", ".ogg", ".flac".
const char16_t* FileExtension(AudioFileType type);

// The type a file name's extension names (any case), if it names one.
std::optional<AudioFileType> FileTypeOfName(std::u16string_view name);

// The rate a type is written at for speech at `rate`. Opus is encoded from
// 48 kHz at every rate: its encoder works at 48 kHz inside, and libopusenc
// would bring any other rate up to it with a resampler that costs more than
// the encoding itself. The other types take the rate as it is.
unsigned EncodedRate(AudioFileType type, unsigned rate);

}  // namespace sapi
