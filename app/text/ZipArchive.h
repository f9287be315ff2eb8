#pragma once
// A ZIP archive read from bytes in memory (libzip), for telling an EPUB book
// apart and for reading one.

#include <memory>
#include <string_view>

#include <zip.h>

struct ZipArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

// The archive `bytes` hold, which must outlive it; null when they are not one
// that can be read.
ZipArchive OpenZipArchive(std::string_view bytes);
