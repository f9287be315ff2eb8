#pragma once
// The kinds of audio file a save writes, in one table: the name the save
// dialog lists, the name the command line takes, the extension, whether the
// files carry tags, and the encoder. WAV is written in the output format as it
// is; the other types encode 16-bit speech at the format's rate and channels
// (Opus brings it to 48 kHz itself, in its runs on every core).

#include "engine/AudioFormat.h"
#include "engine/Result.h"
#include "engine/files/CoverImage.h"
#include "platform/base/LockedFile.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FileType { Wav, Mp3, Opus, OggVorbis, Flac, M4b };

// What a compressed file says about itself (ID3 for MP3, Vorbis comments for
// Ogg and FLAC, MP4 metadata for M4B). Empty texts and a track of 0 are left
// out; the number of tracks goes with the track's own number.
struct AudioFileTags {
    std::u16string title;
    std::u16string album;
    std::u16string artist;
    int track = 0;
    int trackTotal = 0;
    std::u16string comment;
    std::u16string genre;
    // The chapters the file will be marked with, in order. Their titles are
    // known when the file is made, their starts only once the audio is (see
    // AudioFileWriter::MarkChapters), so each type reserves room for them.
    std::vector<std::u16string> chapterTitles;
    // The front cover, checked (CoverImage.h); none when null.
    std::shared_ptr<const CoverImage> cover;
};

// How the types that encode on every core do it (MP3, Opus, M4B; see
// EncodingRuns.h): the threads encoding runs of a file at once, 0 for one a
// core, and the usual length of a run, 0 for the usual (tests take shorter
// runs, to join many in a short text).
struct EncodingOptions {
    unsigned threads = 0;
    double runSeconds = 0;
};

class AudioFileWriter;
using AudioFileWriterOpener = Result<std::unique_ptr<AudioFileWriter>> (*)(const std::string& path,
                                                                           const AudioFormat& format,
                                                                           const AudioFileTags& tags,
                                                                           FilePlace place,
                                                                           const EncodingOptions& encoding);

struct FileTypeInfo {
    FileType type;
    std::u16string_view name;       // as the save dialog lists it: "Ogg Vorbis"
    std::string_view shortName;     // as the command line takes it: "ogg"
    std::u16string_view extension;  // ".ogg"
    bool tagged;                    // whether its files carry tags
    // Creates a file of this type, on the caller's thread, with a writer that
    // works on the thread that calls it (AudioFile::Create puts an encoder's
    // on a thread of its own, InBackground).
    AudioFileWriterOpener open;
};

// Every type, WAV first, in the order of the save dialog's list.
std::span<const FileTypeInfo> FileTypes();
const FileTypeInfo& InfoOf(FileType type);

// The type a file name's extension names (any case), if it names one.
std::optional<FileType> FileTypeOfName(std::u16string_view name);
// The type the command line names ("wav", "mp3", "opus", "ogg", "flac", "m4b").
std::optional<FileType> FileTypeNamed(std::string_view shortName);

}  // namespace engine
