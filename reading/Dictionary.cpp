/*
 * Reads a dictionary file into one block of memory, verifies it, and answers lookups straight from
 * that block. Loading runs from cheap checks to costly ones: file type and size, header, checksum,
 * section bounds, then each stored index. The sections become spans that point into the block, so
 * nothing is parsed or copied per entry, and results handed out as spans or string views live only
 * as long as the dictionary. The lookups rely on the index checks made at load time and on sorted
 * sections, which they search by halving.
 */
#include "reading/Dictionary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reading {

namespace {

constexpr char kMagic[8] = {'T', 'M', 'B', 'X', 'R', 'D', '\0', '\1'};
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kSyllableBytes = 8;
// A dictionary far larger than any real one is damage, not data.
constexpr std::uint64_t kLargestFile = 256ULL << 20;

// Filled by copying the first bytes of the file, so field order and widths are the file format; a
// change here needs a new kVersion and a matching converter.
struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t syllables, groups, words, units, chars, readings;
    std::uint32_t payloadBytes;
    std::uint16_t maxCost, unused16;
    std::uint32_t kept;
    std::uint64_t checksum;
    std::uint32_t traditional;
    std::uint32_t unused32;
};
static_assert(sizeof(Header) == 64);

// Each step multiplies the running value, so swapped words change the result as well as altered
// ones. Overflow is intended: unsigned arithmetic wraps at 64 bits.
std::uint64_t Checksum(const std::uint64_t* words, std::size_t count)
{
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (std::size_t i = 0; i < count; ++i)
        h = (h ^ words[i]) * 0x100000001B3ULL;
    return h;
}

// Rounds up to a multiple of 8: 13 becomes 20, and clearing the low three bits leaves 16; 16 stays
// 16.
std::size_t Padded(std::size_t bytes)
{
    return (bytes + 7) & ~std::size_t{7};
}

// One read may deliver fewer bytes than asked, so it loops until the buffer is full. A signal
// before any data means a retry; end of file before the last byte counts as failure.
bool ReadAll(int fd, void* buffer, std::size_t bytes)
{
    auto* out = static_cast<char*>(buffer);
    while (bytes > 0) {
        const ssize_t got = ::read(fd, out, bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        bytes -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::shared_ptr<const Dictionary> Dictionary::Load(const std::string& path, DictionaryError& error)
{
    error = {};
    // Returns a null pointer that converts to Load's result, so each failure sets the error and
    // leaves in one statement.
    auto fail = [&](DictionaryError::Kind kind, std::string detail) {
        error = {kind, path, std::move(detail)};
        return nullptr;
    };

    // O_NONBLOCK keeps the open from hanging on a named pipe with no writer; the file type is only
    // known after fstat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int e = errno;
        return fail(e == ENOENT || e == ENOTDIR ? DictionaryError::Kind::NotFound : DictionaryError::Kind::Unreadable,
                    std::strerror(e));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(DictionaryError::Kind::Unreadable, "not a regular file");
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // The storage holds whole 64-bit words, so a size such as 1001 would not fit in size / 8 of
    // them.
    if (size < kHeaderBytes || size > kLargestFile || size % 8 != 0) {
        ::close(fd);
        return fail(DictionaryError::Kind::Damaged, "size " + std::to_string(size) + " is not a dictionary's");
    }
    std::shared_ptr<Dictionary> d(new Dictionary);
    d->m_storage.resize(size / 8);
    const bool read = ReadAll(fd, d->m_storage.data(), size);
    ::close(fd);
    if (!read)
        return fail(DictionaryError::Kind::Unreadable, "the file could not be read whole");

    const char* bytes = reinterpret_cast<const char*>(d->m_storage.data());
    Header header;
    // Copied out rather than read through a cast pointer, which would break the aliasing rules.
    std::memcpy(&header, bytes, sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0)
        return fail(DictionaryError::Kind::Damaged, "not a reading dictionary");
    if (header.version != kVersion)
        return fail(DictionaryError::Kind::Damaged,
                    "version " + std::to_string(header.version) + ", expected " + std::to_string(kVersion));
    if (header.payloadBytes != size - kHeaderBytes)
        return fail(DictionaryError::Kind::Damaged, "cut short or grown");
    // Starts at word 8, just past the header, which holds the expected value itself.
    if (Checksum(d->m_storage.data() + kHeaderBytes / 8, header.payloadBytes / 8) != header.checksum)
        return fail(DictionaryError::Kind::Damaged, "checksum mismatch");

    // The sections, each checked to lie inside the payload.
    std::size_t offset = kHeaderBytes;
    bool fits = true;
    // Hands out sections back to back, so the calls below must follow the file's order. Three
    // 2-byte units take 6 bytes and advance the offset by 8. An overrun is only recorded; the
    // pointers must not be used until `fits` has been tested.
    auto section = [&](std::size_t count, std::size_t itemBytes) {
        const std::size_t at = offset;
        const std::size_t length = Padded(count * itemBytes);
        if (at + length > size)
            fits = false;
        offset += length;
        return bytes + at;
    };
    const char* syllables = section(header.syllables, kSyllableBytes);
    const char* groups = section(header.groups, sizeof(Group));
    const char* words = section(header.words, sizeof(Word));
    const char* units = section(header.units, sizeof(char16_t));
    const char* unitSyllables = section(header.units, sizeof(SyllableId));
    const char* chars = section(header.chars, sizeof(Char));
    const char* readings = section(header.readings, sizeof(SyllableId));
    const char* kept = section(header.kept, sizeof(std::uint32_t));
    const char* traditional = section(header.traditional, sizeof(std::uint32_t));
    // The offset must land exactly on the end, so leftover bytes are refused too.
    if (!fits || offset != size || header.syllables == 0 || header.words == 0)
        return fail(DictionaryError::Kind::Damaged, "sections do not fit the file");
    d->m_syllables = {syllables, header.syllables * kSyllableBytes};
    d->m_groups = {reinterpret_cast<const Group*>(groups), header.groups};
    d->m_words = {reinterpret_cast<const Word*>(words), header.words};
    d->m_units = {reinterpret_cast<const char16_t*>(units), header.units};
    d->m_unitSyllables = {reinterpret_cast<const SyllableId*>(unitSyllables), header.units};
    d->m_chars = {reinterpret_cast<const Char*>(chars), header.chars};
    d->m_readings = {reinterpret_cast<const SyllableId*>(readings), header.readings};
    d->m_kept = {reinterpret_cast<const std::uint32_t*>(kept), header.kept};
    d->m_traditional = {reinterpret_cast<const std::uint32_t*>(traditional), header.traditional};
    d->m_maxCost = header.maxCost;

    // Every index must stay inside its section, so that lookups never read
    // beyond the data whatever the file holds.
    for (const Group& g : d->m_groups)
        if (g.wordCount == 0 || g.firstWord + static_cast<std::uint64_t>(g.wordCount) > header.words)
            return fail(DictionaryError::Kind::Damaged, "a group outside the word list");
    // The sum is widened to 64 bits: offset 0xFFFFFFFF plus length 1 would wrap to 0 in 32 bits
    // and pass.
    for (const Word& w : d->m_words)
        if (w.length == 0 || w.offset + static_cast<std::uint64_t>(w.length) > header.units)
            return fail(DictionaryError::Kind::Damaged, "a word outside the text");
    // kNoSyllable is legal here, for the second unit of a surrogate pair, but not in the character
    // or reading lists below.
    for (SyllableId s : d->m_unitSyllables)
        if (s != kNoSyllable && s >= header.syllables)
            return fail(DictionaryError::Kind::Damaged, "an unknown syllable");
    for (const Char& c : d->m_chars)
        if (c.alone >= header.syllables || c.insideWords >= header.syllables || c.readingCount == 0 ||
            c.firstReading + static_cast<std::uint64_t>(c.readingCount) > header.readings)
            return fail(DictionaryError::Kind::Damaged, "a character outside the reading list");
    for (SyllableId s : d->m_readings)
        if (s >= header.syllables)
            return fail(DictionaryError::Kind::Damaged, "an unknown syllable");
    return d;
}

bool Dictionary::KeepsOwnTone(std::uint32_t word, std::size_t unit) const
{
    // Kept tones are stored as positions in the whole text section: unit 2 of a word at offset 120
    // is looked up as 122.
    return std::binary_search(m_kept.begin(), m_kept.end(), m_words[word].offset + static_cast<std::uint32_t>(unit));
}

bool Dictionary::IsTraditionalOnly(char32_t c) const
{
    return std::binary_search(m_traditional.begin(), m_traditional.end(), static_cast<std::uint32_t>(c));
}

std::span<const SyllableId> Dictionary::WordSyllables(std::uint32_t word) const
{
    // Text and syllables have one entry per unit each, so a word's offset and length serve both
    // sections.
    const Word& w = m_words[word];
    return m_unitSyllables.subspan(w.offset, w.length);
}

bool Dictionary::FindChar(char32_t c, CharReadings& readings) const
{
    auto it = std::lower_bound(m_chars.begin(), m_chars.end(), c,
                               [](const Char& entry, char32_t code) { return entry.codePoint < code; });
    // lower_bound stops at the first entry not below `c`, which may be a different character. On
    // false, `readings` is left untouched.
    if (it == m_chars.end() || it->codePoint != c)
        return false;
    readings.alone = it->alone;
    readings.insideWords = it->insideWords;
    readings.all = m_readings.subspan(it->firstReading, it->readingCount);
    return true;
}

std::string_view Dictionary::Syllable(SyllableId id) const
{
    if (id >= m_syllables.size() / kSyllableBytes)
        return {};
    const char* s = m_syllables.data() + id * kSyllableBytes;
    // A syllable that fills all 8 bytes has no NUL, so the length is capped.
    return {s, strnlen(s, kSyllableBytes)};
}

SyllableId Dictionary::FindSyllable(std::string_view toned) const
{
    // The syllables are sorted, so a binary search finds one.
    std::size_t lo = 0, hi = m_syllables.size() / kSyllableBytes;
    // Finds the first syllable not below `toned`. Among ba1, ma1, ma5, a search for ma5 tries
    // index 1, moves lo to 2, then hi to 2, and ends there.
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const std::string_view s = Syllable(static_cast<SyllableId>(mid));
        if (s < toned)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo equals the count when every syllable is smaller, so the bound is tested before the
    // comparison.
    return lo < m_syllables.size() / kSyllableBytes && Syllable(static_cast<SyllableId>(lo)) == toned
               ? static_cast<SyllableId>(lo)
               : kNoSyllable;
}

}  // namespace reading
