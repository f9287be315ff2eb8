#pragma once
// The reading dictionary: Chinese words with their pinyin and how common they
// are, and the readings of single characters. It is made from public word
// lists by reading/data/convert.py and loaded whole into memory.
//
// File layout (little-endian; every section starts at a multiple of 8 bytes):
//   header, 64 bytes: magic "TMBXRD\0\1", u32 version (2), u32 counts of
//     syllables, groups, words, units, characters and readings, u32 payload
//     size, u16 the largest word cost, u16 zero, u32 count of kept tones,
//     u64 checksum of the payload (FNV-1a over its 64-bit words), u32 count
//     of Traditional characters, u32 zero
//   syllables:  8 bytes each, toned pinyin in ASCII ("zhuang4"), NUL-padded
//   groups:     {u16 first unit, u16 0, u32 first word, u32 word count}, one
//               per first UTF-16 unit, sorted by it
//   words:      {u32 offset of its units, u16 cost, u8 length in units, u8
//               its senses: 1 where CC-CEDICT gives it a verb's, 2 where
//               CC-CEDICT has it and gives none, 0 where it lacks it},
//               sorted by their UTF-16 units
//   units:      u16, the words' text
//   unit syllables: u16 a unit, the syllable of the character that starts at
//               that unit (0xFFFF on the second unit of a surrogate pair)
//   characters: {u32 code point, u16 reading alone, u16 reading inside
//               unknown words, u32 first reading, u16 reading count, u16 0},
//               sorted by code point
//   readings:   u16 syllables; each character's list starts with its reading
//               alone, then every other reading it has
//   kept tones: u32 unit offsets, sorted: where the words say 一 with its own
//               tone although it comes before another syllable (一楼, 闻一多)
//   Traditional characters: u32 code points, sorted: the characters that
//               only Traditional writing uses (銀, 長, 還; not 著 or 乾)
// Words carry their neutral tones as CC-CEDICT gives them (朋友 peng2 you5).
// A word's cost is 100 × −ln(its share of all words): the smaller, the more common.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

using SyllableId = std::uint16_t;
inline constexpr SyllableId kNoSyllable = 0xFFFF;

struct DictionaryError {
    enum class Kind { None, NotFound, Unreadable, Damaged };
    Kind kind = Kind::None;
    std::string path;
    std::string detail;  // what exactly is wrong, in English, for logs and tests
    explicit operator bool() const { return kind != Kind::None; }
};

struct CharReadings {
    SyllableId alone;        // the reading of the character as a word of its own
    SyllableId insideWords;  // as a part of a word the dictionary does not have
    std::span<const SyllableId> all;  // every reading, `alone` first
};

class Dictionary {
public:
    // Loads and checks the file; on failure the error says what went wrong.
    static std::shared_ptr<const Dictionary> Load(const std::string& path, DictionaryError& error);

    // Calls onWord(length, word) for every word that starts at text[pos],
    // shortest first; `length` is in UTF-16 units.
    template <class OnWord>
    void ForEachWordAt(std::u16string_view text, std::size_t pos, OnWord&& onWord) const;

    std::uint16_t Cost(std::uint32_t word) const { return m_words[word].cost; }
    // The largest cost of any word: what the segmentation charges beyond it
    // for a character that is no word.
    std::uint16_t MaxCost() const { return m_maxCost; }
    // The syllables of a word, one per UTF-16 unit (kNoSyllable on the second
    // unit of a surrogate pair).
    std::span<const SyllableId> WordSyllables(std::uint32_t word) const;
    // What CC-CEDICT says the word is: one that can be a verb (参加,
    // 结果), one that is never a verb (太阳, 今天, 清醒: a thing, a time or a
    // quality), or not known (a word CC-CEDICT lacks, and single characters).
    enum class Sense : std::uint8_t { Unknown = 0, CanBeVerb = 1, NeverVerb = 2 };
    Sense WordSense(std::uint32_t word) const
    {
        return m_words[word].senses <= 2 ? static_cast<Sense>(m_words[word].senses) : Sense::Unknown;
    }
    // Whether the word says the character at `unit` (its index in the word)
    // with its own tone where a tone change would otherwise apply.
    bool KeepsOwnTone(std::uint32_t word, std::size_t unit) const;

    // False when the character has no reading.
    bool FindChar(char32_t c, CharReadings& readings) const;
    // A character only Traditional writing uses.
    bool IsTraditionalOnly(char32_t c) const;
    // All of them, in code point order.
    std::span<const std::uint32_t> TraditionalOnlyCharacters() const { return m_traditional; }

    std::string_view Syllable(SyllableId id) const;
    // The syllables are numbered from 0 to this, less one.
    std::size_t SyllableCount() const { return m_syllables.size() / 8; }
    // kNoSyllable when the dictionary has no such syllable.
    SyllableId FindSyllable(std::string_view toned) const;

private:
    struct Group {
        std::uint16_t unit, unused;
        std::uint32_t firstWord, wordCount;
    };
    struct Word {
        std::uint32_t offset;
        std::uint16_t cost;
        std::uint8_t length, senses;
    };
    struct Char {
        std::uint32_t codePoint;
        std::uint16_t alone, insideWords;
        std::uint32_t firstReading;
        std::uint16_t readingCount, unused;
    };
    static_assert(sizeof(Group) == 12 && sizeof(Word) == 8 && sizeof(Char) == 16);

    Dictionary() = default;
    std::vector<std::uint64_t> m_storage;  // the file, 8-byte aligned
    std::span<const char> m_syllables;     // 8 bytes each
    std::span<const Group> m_groups;
    std::span<const Word> m_words;
    std::span<const char16_t> m_units;
    std::span<const SyllableId> m_unitSyllables;
    std::span<const Char> m_chars;
    std::span<const SyllableId> m_readings;
    std::span<const std::uint32_t> m_kept;
    std::span<const std::uint32_t> m_traditional;
    std::uint16_t m_maxCost = 0;
};

template <class OnWord>
void Dictionary::ForEachWordAt(std::u16string_view text, std::size_t pos, OnWord&& onWord) const
{
    // The group of words that start with this unit; within it, the words that
    // share the first k units of the text form one range of the sorted list,
    // narrowed one unit at a time.
    const char16_t first = text[pos];
    auto group = std::lower_bound(m_groups.begin(), m_groups.end(), first,
                                  [](const Group& g, char16_t unit) { return g.unit < unit; });
    if (group == m_groups.end() || group->unit != first)
        return;
    std::uint32_t lo = group->firstWord;
    std::uint32_t hi = group->firstWord + group->wordCount;
    for (std::size_t k = 1;; ++k) {
        // Words of exactly k units come first in their range.
        if (m_words[lo].length == k) {
            onWord(k, lo);
            ++lo;
        }
        if (lo >= hi || pos + k >= text.size())
            return;
        const char16_t next = text[pos + k];
        const char16_t* units = m_units.data();
        auto unitAt = [&](std::uint32_t w) { return units[m_words[w].offset + k]; };
        std::uint32_t a = lo, b = hi;
        while (a < b) {  // first word whose unit k is not below `next`
            const std::uint32_t mid = a + (b - a) / 2;
            if (unitAt(mid) < next)
                a = mid + 1;
            else
                b = mid;
        }
        std::uint32_t c = a, d = hi;
        while (c < d) {  // first word whose unit k is above `next`
            const std::uint32_t mid = c + (d - c) / 2;
            if (unitAt(mid) <= next)
                c = mid + 1;
            else
                d = mid;
        }
        if (a == c)
            return;
        lo = a;
        hi = c;
    }
}

}  // namespace reading
