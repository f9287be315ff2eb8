#pragma once
// A file that an encoder writes bytes into: every failure is a result, and a
// file given up before it was complete is removed.

#include "engine/Result.h"
#include "platform/base/LockedFile.h"

#include <cstdint>
#include <string>

namespace engine {

class ByteFile {
public:
    ByteFile() = default;
    ~ByteFile();
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    // Creates or empties the file, which stays locked against other saves
    // until it is closed; `place` says what may stand at its name.
    Result<> Create(const std::string& path, FilePlace place = FilePlace::Named);
    Result<> Append(const void* data, std::size_t bytes);
    Result<> WriteAt(std::uint64_t offset, const void* data, std::size_t bytes);
    // Reads bytes already written back; fails when fewer are there.
    Result<> ReadAt(std::uint64_t offset, void* data, std::size_t bytes) const;
    // The end of the furthest byte written.
    std::uint64_t Size() const { return m_size; }
    // Keeps room on the disk for the file to grow to `end` bytes without
    // making it longer, so that writes up to there cannot fail for want of
    // room; a full disk, or a limit on file size that `end` passes, fails as
    // a write would. False when the file system keeps no room in advance.
    Result<bool> Reserve(std::uint64_t end);
    // Closes the file, giving back the room kept and not written; its result
    // tells whether all of it reached the disk.
    Result<> Close();
    // Closes and removes the file.
    void Discard();

private:
    int m_fd = -1;
    std::string m_path;
    std::uint64_t m_size = 0;
    std::uint64_t m_reserved = 0;  // the end of the room kept on the disk
    bool m_keptRoom = false;       // whether any was asked for
};

// The failure of creating a file at `path` from the error CreateLockedFile
// gave: a file being made is missing only when its folder is.
Error CreationError(int error, const std::string& path);

}  // namespace engine
