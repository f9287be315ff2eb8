/*
 * Supplies tests with text and files to work on. Generated text follows from its length alone, so
 * the same request gives the same text on each run. Conversion goes through the iconv program and
 * throws when it fails, as does creating the temporary folder, which lives as long as its object.
 */
#include "support/Corpus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::filesystem::path CorpusDir()
{
    return TEMBRIX_CORPUS_DIR;
}

std::u16string LongText(std::size_t units)
{
    const std::u16string words = u"天下大势分久必合合久必分周末七国分争并入于秦及秦灭之后楚汉分争又并入于汉汉朝自高祖斩白蛇"
                                 u"而起义一统天下后来光武中兴传至献帝遂分为三国推其致乱之由殆始于桓灵二帝桓帝禁锢善类崇信宦官";
    std::u16string text;
    for (std::size_t sentence = 0; text.size() < units; ++sentence) {
        // Sentence 0 takes 8 units from 0, sentence 1 takes 21 from 7. The start stays below 40
        // and the length below 38, so each piece lies within the 89 units of words.
        const std::size_t start = (sentence * 7) % 40, length = 8 + (sentence * 13) % 30;
        text += words.substr(start, length) + (sentence % 4 == 3 ? u"！" : u"，");
        text += words.substr((start + 11) % 40, 6 + sentence % 9) + u"。";
    }
    return text.substr(0, units);
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::u16string IconvToUtf16(const std::filesystem::path& path, const std::string& encoding)
{
    const std::string command = "iconv -f " + encoding + " -t UTF-16LE '" + path.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run iconv");
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        bytes.append(buffer, got);
    // iconv's exit status is known only once the pipe has been read to its end and closed.
    if (pclose(pipe) != 0)
        throw std::runtime_error("iconv failed on " + path.string());
    std::u16string text;
    // Low byte first: 2D 4E becomes U+4E2D.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tembrix-test-XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself with the name it chose.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
    // mkdtemp makes the folder for its owner only; this lets other users read it.
    std::filesystem::permissions(m_path, std::filesystem::perms(0755));
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace testsupport
