/*
 * Answers lookups by type, by file name and by short name from one constant table, walked in order
 * until a row matches. A row also carries the function that opens a writer of its type.
 */
#include "engine/files/FileTypes.h"

#include "engine/files/AudioFileWriter.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr std::array kFileTypes = {
    FileTypeInfo{FileType::Wav, u"WAV", "wav", u".wav", false, OpenWavFile},
    FileTypeInfo{FileType::Mp3, u"MP3", "mp3", u".mp3", true, OpenMp3File},
    FileTypeInfo{FileType::Opus, u"Opus", "opus", u".opus", true, OpenOpusFile},
    FileTypeInfo{FileType::OggVorbis, u"Ogg Vorbis", "ogg", u".ogg", true, OpenVorbisFile},
    FileTypeInfo{FileType::Flac, u"FLAC", "flac", u".flac", true, OpenFlacFile},
    FileTypeInfo{FileType::M4b, u"M4B 有声书", "m4b", u".m4b", true, OpenM4bFile},
};

char16_t Lower(char16_t c)
{
    // Only A to Z change; any other character is compared as it is.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

std::span<const FileTypeInfo> FileTypes()
{
    return kFileTypes;
}

const FileTypeInfo& InfoOf(FileType type)
{
    for (const FileTypeInfo& info : kFileTypes)
        if (info.type == type)
            return info;
    // A value with no row gets the first one, WAV, so the reference is always valid.
    return kFileTypes.front();
}

std::optional<FileType> FileTypeOfName(std::u16string_view name)
{
    for (const FileTypeInfo& info : kFileTypes) {
        // A name needs something before the extension: ".wav" alone, 4 characters against 4, names
        // no type.
        if (name.size() <= info.extension.size())
            continue;
        const std::u16string_view tail = name.substr(name.size() - info.extension.size());
        // Only the name is lowered, so the table's extensions must be in lower case: "Talk.MP3"
        // gives the tail ".MP3", which matches ".mp3".
        if (std::equal(tail.begin(), tail.end(), info.extension.begin(),
                       [](char16_t a, char16_t b) { return Lower(a) == b; }))
            return info.type;
    }
    return std::nullopt;
}

std::optional<FileType> FileTypeNamed(std::string_view shortName)
{
    // Compared exactly: "WAV" finds nothing.
    for (const FileTypeInfo& info : kFileTypes)
        if (info.shortName == shortName)
            return info.type;
    return std::nullopt;
}

}  // namespace engine
