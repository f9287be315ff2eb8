#pragma once
// Traditional Chinese read as Simplified. The word list and the rules are for
// Simplified text: a Traditional text (a Big5 novel) is converted with
// OpenCC's phrase-level conversion before it is read, so that 銀行行長 reads
// as 银行行长 and 還錢 as 还钱. Simplified text is never converted: OpenCC
// would change characters that Simplified text uses too (著, 乾).

#include "reading/Dictionary.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reading {

class TraditionalText {
public:
    explicit TraditionalText(std::shared_ptr<const Dictionary> dictionary);
    ~TraditionalText();
    TraditionalText(const TraditionalText&) = delete;
    TraditionalText& operator=(const TraditionalText&) = delete;

    // Whether the text is Traditional: at least one character in twenty of
    // its Chinese characters, and two or more of them (or a quarter of a
    // very short text), exist only in Traditional writing.
    bool IsTraditional(std::u16string_view text) const;

    // The Simplified text to read for a Traditional `text`, character for
    // character, so that every position still counts the user's text (a run
    // of Chinese characters OpenCC would make longer or shorter is left as it
    // is); nothing for Simplified text, or when OpenCC cannot be loaded.
    // Any thread.
    std::optional<std::u16string> ForReading(std::u16string_view text) const;

    // Each character only Traditional writing uses, with the one Simplified
    // character OpenCC gives for it alone (銀 → 银); a character it would
    // write otherwise is left out. Empty when OpenCC cannot be loaded. Any
    // thread; it converts a few thousand characters, so callers keep it.
    std::vector<std::pair<char32_t, char32_t>> SimplifiedCharacters() const;

private:
    std::u16string Convert(std::u16string_view text) const;

    std::shared_ptr<const Dictionary> m_dictionary;
    struct Converter;
    std::unique_ptr<Converter> m_converter;  // loaded when first needed
};

}  // namespace reading
