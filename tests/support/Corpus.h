#pragma once
// The corpus novels and small helpers for test files.

#include <filesystem>
#include <string>

namespace testsupport {

std::filesystem::path CorpusDir();
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The file's text as iconv converts it from `encoding` to UTF-16.
std::u16string IconvToUtf16(const std::filesystem::path& path, const std::string& encoding);

// A made-up Chinese text of `units` UTF-16 units, sentences of varied lengths,
// for tests that need speech to go on for a while without the corpus.
std::u16string LongText(std::size_t units);

// A fresh folder under the system's temporary folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

}  // namespace testsupport
