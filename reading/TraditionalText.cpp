#include "reading/TraditionalText.h"

#include "platform/base/Utf.h"
#include "reading/HanText.h"

#include <opencc.h>

#include <algorithm>
#include <mutex>

namespace reading {

namespace {

constexpr std::size_t kShareDivisor = 20;  // one character in twenty

std::size_t CodePoints(std::u16string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0, units = 0; i < text.size(); i += units, ++count)
        CodePointAt(text, i, units);
    return count;
}

}  // namespace

// OpenCC's Traditional-to-Simplified converter, opened on first use (its
// dictionaries take a few milliseconds to load) and used under a lock.
struct TraditionalText::Converter {
    std::once_flag opened;
    opencc_t handle = reinterpret_cast<opencc_t>(-1);
    std::mutex lock;

    ~Converter()
    {
        if (handle != reinterpret_cast<opencc_t>(-1))
            opencc_close(handle);
    }
};

TraditionalText::TraditionalText(std::shared_ptr<const Dictionary> dictionary)
    : m_dictionary(std::move(dictionary)), m_converter(std::make_unique<Converter>())
{
}

TraditionalText::~TraditionalText() = default;

bool TraditionalText::IsTraditional(std::u16string_view text) const
{
    std::size_t han = 0, traditional = 0;
    for (std::size_t i = 0, units = 0; i < text.size(); i += units) {
        const char32_t c = CodePointAt(text, i, units);
        if (!IsHan(c))
            continue;
        ++han;
        traditional += m_dictionary->IsTraditionalOnly(c);
    }
    // A single Traditional character in Simplified text is a name or a
    // quotation (北閤): a text is Traditional when two or more are, or when
    // it is so short that one is a quarter of it.
    return traditional > 0 && traditional * kShareDivisor >= han && (traditional >= 2 || traditional * 4 >= han);
}

std::u16string TraditionalText::Convert(std::u16string_view text) const
{
    Converter& converter = *m_converter;
    std::call_once(converter.opened, [&] { converter.handle = opencc_open(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP); });
    if (converter.handle == reinterpret_cast<opencc_t>(-1))
        return std::u16string(text);
    const std::string utf8 = Utf16ToUtf8(text);
    std::lock_guard guard(converter.lock);
    char* converted = opencc_convert_utf8(converter.handle, utf8.data(), utf8.size());
    if (!converted)
        return std::u16string(text);
    std::u16string out = Utf8ToUtf16Replacing(converted);
    opencc_convert_utf8_free(converted);
    return out;
}

std::optional<std::u16string> TraditionalText::ForReading(std::u16string_view text) const
{
    if (!IsTraditional(text))
        return std::nullopt;
    std::u16string whole = Convert(text);
    if (whole.size() == text.size() && CodePoints(whole) == CodePoints(text))
        return whole;
    // Lengths changed somewhere: convert each run of Chinese characters on
    // its own and keep those that keep their length.
    std::u16string out(text);
    for (std::size_t i = 0, units = 0; i < text.size();) {
        if (!IsHan(CodePointAt(text, i, units))) {
            i += units;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && IsHan(CodePointAt(text, i, units)))
            i += units;
        const std::u16string run = Convert(text.substr(begin, i - begin));
        if (run.size() == i - begin)
            out.replace(begin, run.size(), run);
    }
    return out;
}

std::vector<std::pair<char32_t, char32_t>> TraditionalText::SimplifiedCharacters() const
{
    // One conversion of them all, a line each, so that no two of them are
    // taken for a phrase.
    const std::span<const std::uint32_t> characters = m_dictionary->TraditionalOnlyCharacters();
    std::u16string lines;
    for (std::uint32_t c : characters) {
        if (c > 0xFFFF) {
            lines += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            lines += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            lines += static_cast<char16_t>(c);
        }
        lines += u'\n';
    }
    const std::u16string converted = Convert(lines);
    std::vector<std::pair<char32_t, char32_t>> pairs;
    std::size_t line = 0;
    for (std::size_t i = 0; i < converted.size() && line < characters.size(); ++line) {
        const std::size_t end = std::min(converted.find(u'\n', i), converted.size());
        std::size_t units = 0;
        const char32_t simplified = CodePointAt(converted, i, units);
        if (units == end - i && simplified != characters[line])
            pairs.emplace_back(characters[line], simplified);
        i = end + 1;
    }
    return pairs;
}

}  // namespace reading
