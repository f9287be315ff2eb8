#pragma once
// The pinyin of the Chinese characters of a text: words from the dictionary
// with their own readings (neutral tones included), single characters by the
// context rules or by how they read alone or inside words the dictionary
// lacks. Tones are before the changes of 一, 不 and third tones.

#include "reading/ContextRules.h"
#include "reading/Dictionary.h"
#include "reading/ForeignNames.h"
#include "reading/Surnames.h"
#include "reading/TextWithUserWords.h"
#include "reading/WordRules.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace reading {

struct ReadChar {
    std::uint32_t start;  // position in the text, in UTF-16 units
    std::uint8_t units;   // 1, or 2 for a character outside the Basic Multilingual Plane
    bool wordStart;       // the first character of its word
    bool wordEnd;         // the last character of its word
    bool keepsOwnTone;    // its word says it unchanged where a tone change would apply (一楼)
    SyllableId syllable;  // kNoSyllable when no reading is known
};

class HanReader {
public:
    explicit HanReader(std::shared_ptr<const Dictionary> dictionary);

    // Every Chinese character of the text, in order, with its reading. The
    // user's words in `fixed` (in order) are words of their own, read as
    // their entries say and left as they are by the tone changes; their
    // characters carry the dictionary's syllable for the entry's, or
    // kNoSyllable when it has none.
    void Read(std::u16string_view text, std::vector<ReadChar>& chars, std::span<const FixedReading> fixed = {}) const;

    const Dictionary& GetDictionary() const { return *m_dictionary; }

private:
    void ReadFixed(std::u16string_view text, const FixedReading& word, std::vector<ReadChar>& chars) const;
    void ReadRun(std::u16string_view text, std::size_t begin, std::size_t end, std::vector<ReadChar>& chars) const;
    // A family name before a doubled given name the dictionary has as a word
    // with a neutral tone (张星星, 王宝宝): the name says both alike.
    void DoubledGivenNames(std::u16string_view text, std::size_t from, std::vector<ReadChar>& chars) const;
    // The neutral tones that a character's neighbour decides: doubled kinship
    // terms (妈妈) and 个 after a count (三个).
    void NeutralTonesBySyllable(std::u16string_view text, std::size_t from, std::vector<ReadChar>& chars) const;

    std::shared_ptr<const Dictionary> m_dictionary;
    ContextRules m_rules;
    WordRules m_wordRules;
    ForeignNames m_foreignNames;
    Surnames m_surnames;
};

}  // namespace reading
