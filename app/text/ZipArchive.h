#pragma once
// A ZIP archive read from bytes in memory (libzip), for telling an EPUB book
// apart and for reading one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <zip.h>

struct ZipArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

// The archive `bytes` hold, which must outlive it; null when they are not one
// that can be read.
ZipArchive OpenZipArchive(std::string_view bytes);

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Reads an entry of the archive, never more than `room` bytes: a declared
// size is not believed. Nothing when it is missing, cannot be read or holds
// more than `room`.
std::optional<std::string> ReadZipEntry(zip_t* archive, const std::string& name, std::uint64_t room);
