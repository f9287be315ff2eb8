/*
 * Turns a successful stat into a device and inode pair; a dangling link fails like a missing file.
 */
#include "platform/base/FileIdentity.h"

#include <sys/stat.h>

std::optional<FileIdentity> IdentityOfPath(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}
