#include "app/text/FileContent.h"

#include "app/text/TextFileDecoding.h"
#include "app/text/ZipArchive.h"

#include <array>

namespace {

constexpr double kMostControlCharacters = 0.01;

struct Signature {
    std::size_t offset;
    std::string_view bytes;
};

using namespace std::string_view_literals;

// The first bytes of formats that are never text. Each is long or odd enough
// that no text starts with it: letters alone ("RIFF", "ID3") are followed by
// the binary byte or the form their format puts next.
constexpr std::array kSignatures = {
    Signature{0, "PK\x03\x04"sv},                         // ZIP, and the formats made of it (EPUB, DOCX, ODT)
    Signature{0, "PK\x05\x06"sv},                         // an empty ZIP
    Signature{0, "%PDF-"sv},                              // PDF
    Signature{0, "\x89PNG\r\n\x1A\n"sv},                  // PNG
    Signature{0, "\xFF\xD8\xFF"sv},                       // JPEG
    Signature{0, "GIF87a"sv},                             // GIF
    Signature{0, "GIF89a"sv},
    Signature{0, "RIFF"sv},                               // WAV, AVI, WebP (with their form, below)
    Signature{0, "OggS\0"sv},                             // Ogg (Opus, Vorbis)
    Signature{0, "fLaC"sv},                               // FLAC (with its first block, below)
    Signature{0, "ID3"sv},                                // MP3 with ID3 tags (with their version, below)
    Signature{0, "\x7F" "ELF"sv},                         // Linux programs and libraries
    Signature{0, "MZ"sv},                                 // Windows programs (with their header, below)
    Signature{0, "Rar!\x1A\x07"sv},                       // RAR
    Signature{0, "7z\xBC\xAF\x27\x1C"sv},                 // 7-Zip
    Signature{0, "\x1F\x8B"sv},                           // gzip
    Signature{0, "\xFD" "7zXZ\0"sv},                      // xz
    Signature{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv},   // Word and Excel before 2007
    Signature{0, "SQLite format 3\0"sv},                  // SQLite
    Signature{4, "ftyp"sv},                               // MP4, M4A, M4B, MOV (with their brand, below)
    Signature{60, "BOOKMOBI"sv},                          // Kindle books
};

bool IsUpperAlnumOrSpace(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// The bytes the short signatures are followed by in their formats.
bool FollowedAsInItsFormat(std::string_view bytes, std::string_view signature)
{
    if (signature == "RIFF") {
        // RIFF, the size, then a form of four capitals: WAVE, AVI , WEBP, …
        return bytes.size() >= 12 && IsUpperAlnumOrSpace(bytes[8]) && IsUpperAlnumOrSpace(bytes[9]) &&
               IsUpperAlnumOrSpace(bytes[10]) && IsUpperAlnumOrSpace(bytes[11]);
    }
    if (signature == "fLaC")  // the stream information block, alone or not
        return bytes.size() > 4 && (bytes[4] == '\0' || bytes[4] == '\x80');
    if (signature == "ID3")  // version 2.2 to 2.4
        return bytes.size() > 3 && bytes[3] >= 2 && bytes[3] <= 4;
    if (signature == "MZ")  // a header of binary numbers, not a word
        return bytes.size() > 3 && (static_cast<unsigned char>(bytes[2]) < 0x20 || static_cast<unsigned char>(bytes[2]) >= 0x80 ||
                                    static_cast<unsigned char>(bytes[3]) < 0x20);
    if (signature == "ftyp")  // the brand: four letters or digits
        return bytes.size() >= 12 && bytes[0] == '\0';
    return true;
}

constexpr std::string_view kEpubMediaType = "application/epub+zip";

// Whether the archive's entry "mimetype", wherever it is and however it is
// stored, says it is an EPUB book; only its first bytes are unpacked.
bool SaysEpub(zip_t* archive)
{
    zip_file_t* file = zip_fopen(archive, "mimetype", 0);
    if (!file)
        return false;
    char buffer[64];
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    zip_fclose(file);
    std::string_view type(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r' || type.back() == ' '))
        type.remove_suffix(1);
    return type == kEpubMediaType;
}

bool IsEpub(std::string_view bytes)
{
    if (!bytes.starts_with("PK\x03\x04"sv))
        return false;
    // As the format wants it, the first entry is "mimetype", stored: then it
    // is a book even where the rest of the archive is damaged, and is
    // refused as one.
    if (bytes.size() >= 58 && bytes.substr(30, 8) == "mimetype" && bytes.substr(38, 20) == kEpubMediaType)
        return true;
    // Archivers often put it elsewhere, compress it or give it an extra
    // field: then the archive's own list of entries tells.
    const ZipArchive archive = OpenZipArchive(bytes);
    return archive && zip_name_locate(archive.get(), "META-INF/container.xml", 0) >= 0 && SaysEpub(archive.get());
}

}  // namespace

FileContent ContentOf(std::string_view bytes)
{
    if (IsEpub(bytes))
        return FileContent::Epub;
    for (const Signature& signature : kSignatures)
        if (bytes.size() >= signature.offset + signature.bytes.size() &&
            bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes &&
            FollowedAsInItsFormat(bytes, signature.bytes))
            return FileContent::Binary;
    return ControlCharacterShare(bytes) > kMostControlCharacters ? FileContent::Binary : FileContent::Text;
}
