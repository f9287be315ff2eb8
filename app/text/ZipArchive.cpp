#include "app/text/ZipArchive.h"

ZipArchive OpenZipArchive(std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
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
