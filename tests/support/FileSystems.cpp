/*
 * Each constructor first tries to mount a small tmpfs and, where mount is refused, falls back to a
 * file size limit or to permission bits. m_mounted records which way was taken, so that the
 * destructor undoes that one.
 */
#include "support/FileSystems.h"

#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

SmallDisk::SmallDisk(const std::filesystem::path& folder) : m_folder(folder)
{
    std::filesystem::create_directories(folder);
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (!m_mounted) {
        // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, it
        // lets the write fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        struct rlimit limited = m_previousLimit;
        // The hard limit stays as it was, so the destructor may raise the soft one again without
        // privileges.
        limited.rlim_cur = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount(m_folder.c_str());
    else
        setrlimit(RLIMIT_FSIZE, &m_previousLimit);
}

ReadOnlyFolder::ReadOnlyFolder(const std::filesystem::path& folder) : m_folder(folder)
{
    std::filesystem::create_directories(folder);
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (m_mounted) {
        m_readOnly = true;
    } else if (geteuid() != 0) {
        std::filesystem::permissions(folder, std::filesystem::perms(0555));
        m_readOnly = true;
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        ::umount(m_folder.c_str());
    else
        std::filesystem::permissions(m_folder, std::filesystem::perms(0755));
}

}  // namespace testsupport
