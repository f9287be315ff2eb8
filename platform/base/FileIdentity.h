#pragma once
// Which file a path leads to, whatever its spelling: the device and the
// inode, as the system tells them after following every link.

#include <cstdint>
#include <optional>
#include <string>

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Empty when nothing is at the path (or it cannot be looked at).
std::optional<FileIdentity> IdentityOfPath(const std::string& path);
