#include "reading/Reader.h"

#include "reading/HanText.h"

namespace reading {

Reader::Reader(std::shared_ptr<const Dictionary> dictionary) : m_han(std::move(dictionary)) {}

std::vector<std::string> Reader::PinyinTokens(std::u16string_view text) const
{
    thread_local std::vector<ReadChar> chars;
    chars.clear();
    m_han.Read(text, chars);
    std::vector<std::string> tokens;
    std::size_t next = 0;  // the next read character
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 0;
        CodePointAt(text, i, units);
        if (next < chars.size() && chars[next].start == i) {
            const SyllableId s = chars[next++].syllable;
            tokens.emplace_back(s == kNoSyllable ? std::string_view("-") : m_han.GetDictionary().Syllable(s));
        } else {
            tokens.emplace_back("-");
        }
        i += units;
    }
    return tokens;
}

std::u16string Reader::Normalize(std::u16string_view text) const
{
    return std::u16string(text);
}

std::vector<SpokenPart> Reader::Speak(std::u16string_view text) const
{
    return {};
}

}  // namespace reading
