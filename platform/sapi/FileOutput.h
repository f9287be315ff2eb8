#pragma once
// A file that an encoder writes bytes into: every failure is a status, and a
// file given up before it was complete is removed.

#include "platform/com/ComBase.h"

#include <cstdint>
#include <string>

namespace sapi {

class FileOutput {
public:
    FileOutput() = default;
    ~FileOutput();
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // Creates or empties the file, which stays locked against other saves
    // until it is closed.
    HRESULT Create(const std::string& path);
    HRESULT Append(const void* data, std::size_t bytes);
    HRESULT WriteAt(std::uint64_t offset, const void* data, std::size_t bytes);
    std::uint64_t Size() const { return m_size; }
    // Closes the file; its result tells whether all of it reached the disk.
    HRESULT Close();
    // Closes and removes the file.
    void Discard();

private:
    int m_fd = -1;
    std::string m_path;
    std::uint64_t m_size = 0;
};

}  // namespace sapi
