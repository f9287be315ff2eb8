#pragma once
// Folders that fail writes as a user's disks do: one that fills up after
// 256 KiB, and one that cannot be written at all. Each puts things back as
// they were when it goes out of scope.

#include <filesystem>
#include <sys/resource.h>

namespace testsupport {

// A disk that is full after 256 KiB: a file system of that size mounted on
// `folder` where the system lets the test mount one; elsewhere a limit on
// file size, which fails writes the same way.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    struct rlimit m_previousLimit {};
};

// A folder nothing can be created in: a read-only file system where the test
// may mount one, else a folder without write permission, which only a user
// without root's rights respects. IsReadOnly tells whether either worked.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool IsReadOnly() const { return m_readOnly; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    bool m_readOnly = false;
};

}  // namespace testsupport
