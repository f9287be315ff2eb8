/*
 * Rebuilds a WAV header in memory from the file's first 4096 bytes, with a ds64 chunk in front,
 * and writes it over the old one. The checks all come before the single write, so a refused file
 * keeps its bytes. Sizes come from the file's current length, and an earlier ds64 chunk counts as
 * the reserved room, so the call can be repeated as the file grows.
 */
#include "engine/files/Rf64Header.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace engine {

namespace {

std::uint32_t ReadLe32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void AppendLe(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

Result<> WriteRf64Header(int fd, unsigned blockAlign)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || blockAlign == 0)
        return Error{Failure::Failed};
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);

    unsigned char head[4096];
    const ssize_t got = pread(fd, head, sizeof head, 0);
    if (got < 12 || (std::memcmp(head, "RIFF", 4) != 0 && std::memcmp(head, "RF64", 4) != 0) ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return Error{Failure::Failed};

    // Walk the chunks up to "data", keeping all but the reserved one.
    std::string kept;
    bool reserved = false;
    std::uint64_t dataOffset = 0;
    for (std::size_t pos = 12; pos + 8 <= static_cast<std::size_t>(got);) {
        const std::uint32_t size = ReadLe32(head + pos + 4);
        if (std::memcmp(head + pos, "data", 4) == 0) {
            dataOffset = pos + 8;
            break;
        }
        // An odd-sized chunk has a pad byte its size leaves out: size 5 takes 8 + 5 + 1 = 14
        // bytes.
        const std::size_t total = 8 + static_cast<std::size_t>(size) + (size & 1);
        if (pos + total > static_cast<std::size_t>(got))
            return Error{Failure::Failed};
        // The size must match exactly, since the ds64 chunk written below takes 8 + 28 = 36 bytes.
        const bool isReserved = (std::memcmp(head + pos, "JUNK", 4) == 0 || std::memcmp(head + pos, "ds64", 4) == 0) &&
                                total == kReservedChunkBytes;
        if (isReserved && !reserved)
            reserved = true;
        else
            kept.append(reinterpret_cast<const char*>(head + pos), total);
        pos += total;
    }
    // An offset past the end of the file would make the subtraction below wrap around.
    if (!reserved || dataOffset == 0 || dataOffset > fileSize)
        return Error{Failure::Failed};

    const std::uint64_t dataSize = fileSize - dataOffset;
    std::string header("RF64", 4);
    // All ones in a 32-bit size field sends readers to the ds64 chunk for the real size.
    AppendLe(header, 0xFFFFFFFF, 4);
    header.append("WAVE", 4);
    header.append("ds64", 4);
    AppendLe(header, 28, 4);
    AppendLe(header, fileSize - 8, 8);          // RIFF size
    AppendLe(header, dataSize, 8);              // data size
    AppendLe(header, dataSize / blockAlign, 8); // sample frames
    AppendLe(header, 0, 4);                     // no table of other chunk sizes
    header += kept;
    header.append("data", 4);
    AppendLe(header, 0xFFFFFFFF, 4);
    // A header of another length would overwrite samples or leave a gap before them.
    if (header.size() != dataOffset)
        return Error{Failure::Failed};
    const ssize_t written = pwrite(fd, header.data(), header.size(), 0);
    // A short write sets no errno, so 0 is passed for it.
    if (written != static_cast<ssize_t>(header.size()))
        return Error::FromErrno(written < 0 ? errno : 0);
    return {};
}

}  // namespace engine
