/*
 * Opens a ZIP archive held in memory with libzip and unpacks single entries whole, within the
 * caller's bound.
 */
#include "app/text/ZipArchive.h"

#include <algorithm>

ZipArchive OpenZipArchive(std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip reads them in place, so they must outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source)
        return nullptr;
    ZipArchive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    // The archive owns its source once opened; until then it is ours.
    if (!archive)
        zip_source_free(source);
    zip_error_fini(&error);
    return archive;
}

std::optional<std::string> ReadZipEntry(zip_t* archive, const std::string& name, std::uint64_t room)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0 || ((stat.valid & ZIP_STAT_SIZE) && stat.size > room))
        return std::nullopt;
    const ZipFile file(zip_fopen(archive, name.c_str(), 0));
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        // Counts real output, as the declared size may be absent or wrong. With room for 100000
        // bytes, 65536 held and 40000 more got, 105536 is refused before appending; an exact fit
        // passes.
        if (got < 0 || bytes.size() + static_cast<std::uint64_t>(std::max<zip_int64_t>(got, 0)) > room)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}
