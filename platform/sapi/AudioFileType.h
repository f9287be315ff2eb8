#pragma once
// The kinds of file a speech stream writes: WAV as the format record says,
// or compressed audio with tags, at the record's rate and channels.

#include <optional>
#include <string>
#include <string_view>

namespace sapi {

enum class AudioFileType { Wav, Mp3, Opus, OggVorbis, Flac };

// What a compressed file says about itself (ID3 for MP3, Vorbis comments for
// Ogg and FLAC). Empty texts and a track of 0 are left out.
struct AudioFileTags {
    std::u16string title;
    std::u16string album;
    std::u16string artist;
    int track = 0;
};

// ".wav", ".mp3", ".opus", ".ogg", ".flac".
const char16_t* FileExtension(AudioFileType type);

// The type a file name's extension names (any case), if it names one.
std::optional<AudioFileType> FileTypeOfName(std::u16string_view name);

// The rate a type writes for speech at `rate`: Opus takes 8, 12, 16, 24 and
// 48 kHz only, and gets the nearest of them above; the others take any.
unsigned EncodedRate(AudioFileType type, unsigned rate);

}  // namespace sapi
