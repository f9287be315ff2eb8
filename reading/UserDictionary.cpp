/*
 * Finds a user's words in a text through one sorted index of folded words. The constructor folds
 * the words into one buffer, groups and sorts the keys to them and drops the overridden ones;
 * FindMatches then walks the text and asks LongestAt at each place it comes to. Words and text go
 * through the same folding, one unit for one, so the positions and lengths found count the text as
 * written.
 */
#include "reading/UserDictionary.h"

#include "platform/base/Utf.h"
#include "reading/HanText.h"

#include <algorithm>

namespace reading {

// Skips k single spaces to reach the syllable: in "yue4 yi4", k = 1 starts at 5 and gives yi4,
// while k = 2 finds no further space and gives nothing. The view points into the entry's text and
// lives no longer than it.
std::string_view UserEntry::Syllable(std::size_t k) const
{
    if (!isReading)
        return {};
    std::size_t begin = 0;
    for (; k > 0 && begin != std::string::npos; --k) {
        begin = text.find(' ', begin);
        if (begin != std::string::npos)
            ++begin;
    }
    if (begin == std::string::npos || begin >= text.size())
        return {};
    const std::size_t end = text.find(' ', begin);
    return std::string_view(text).substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::u16string UserEntry::Replacement() const
{
    return isReading ? std::u16string() : Utf8ToUtf16Replacing(text);
}

UserDictionary::UserDictionary(std::vector<UserDictionaryFileEntries> files, std::shared_ptr<const WordFolding> folding)
    : m_files(std::move(files)), m_folding(std::move(folding))
{
    // Every word folded into one buffer; keys in the order given, so that
    // of equal words the last given is known.
    std::vector<Key> keys;
    // Goes through m_files, as the parameter has been moved from; the keys point at entries that
    // m_files keeps alive.
    for (const UserDictionaryFileEntries& file : m_files) {
        if (!file.entries || file.entries->empty())
            continue;
        m_sources.push_back({file.path, file.entries->size(), file.fingerprint});
        keys.reserve(keys.size() + file.entries->size());
        for (const UserEntry& entry : *file.entries) {
            if (entry.word.empty())
                continue;
            keys.push_back({static_cast<std::uint32_t>(m_units.size()), static_cast<std::uint32_t>(entry.word.size()),
                            &entry});
            for (char16_t unit : entry.word)
                m_units += (*m_folding)(unit);
        }
    }
    auto units = [&](const Key& key) { return std::u16string_view(m_units).substr(key.offset, key.length); };
    // Into groups by the first unit (the table the matching starts from),
    // then each group by word and, for one word, in the order given (the
    // buffer grows in that order).
    m_firsts.assign(0x10001, 0);
    // Counted one place up, so that the sums below turn counts into starts: with two words on a
    // and one on b, a begins at 0, b at 2 and the next unit at 3. The extra entry of the table
    // gives 0xFFFF an end too.
    for (const Key& key : keys)
        ++m_firsts[m_units[key.offset] + 1];
    for (std::size_t unit = 1; unit < m_firsts.size(); ++unit)
        m_firsts[unit] += m_firsts[unit - 1];
    std::vector<Key> grouped(keys.size());
    {
        std::vector<std::uint32_t> next(m_firsts.begin(), m_firsts.end() - 1);
        for (const Key& key : keys)
            grouped[next[m_units[key.offset]]++] = key;
    }
    keys.clear();
    keys.shrink_to_fit();
    // std::sort does not keep the order of equal words, so the offset does; no two offsets are the
    // same, since empty words were left out.
    auto before = [&](const Key& a, const Key& b) {
        const int order = units(a).compare(units(b));
        return order != 0 ? order < 0 : a.offset < b.offset;
    };
    for (std::size_t unit = 0; unit + 1 < m_firsts.size(); ++unit)
        if (m_firsts[unit + 1] - m_firsts[unit] > 1)
            std::sort(grouped.begin() + m_firsts[unit], grouped.begin() + m_firsts[unit + 1], before);
    // Of equal words the last given is kept.
    m_keys.reserve(grouped.size());
    for (std::size_t i = 0; i < grouped.size(); ++i)
        if (i + 1 == grouped.size() || units(grouped[i + 1]) != units(grouped[i]))
            m_keys.push_back(grouped[i]);
    m_keys.shrink_to_fit();
    // Dropping words moved the later keys down, so the starts are counted again.
    std::fill(m_firsts.begin(), m_firsts.end(), 0);
    for (const Key& key : m_keys)
        ++m_firsts[m_units[key.offset] + 1];
    for (std::size_t unit = 1; unit < m_firsts.size(); ++unit)
        m_firsts[unit] += m_firsts[unit - 1];
}

// Narrows a range of sorted keys by one text unit at a time and remembers the longest accepted so
// far. With 乐 and 乐毅 known, 乐毅说 gives 乐 at k = 1 and 乐毅 at k = 2, where the range runs out. pos
// must be inside the text; length is set only when an entry is returned.
const UserEntry* UserDictionary::LongestAt(std::u16string_view text, std::size_t pos, bool readingsOnly,
                                           std::size_t& length) const
{
    const WordFolding& fold = *m_folding;
    const char16_t first = fold(text[pos]);
    std::uint32_t lo = m_firsts[first];
    std::uint32_t hi = m_firsts[first + 1];
    if (lo == hi)
        return nullptr;
    // A Latin word is matched whole, never from its middle.
    if (IsLatinWordUnit(first) && pos > 0 && IsLatinWordUnit(fold(text[pos - 1])))
        return nullptr;
    const UserEntry* best = nullptr;
    for (std::size_t k = 1;; ++k) {
        // The keys in [lo, hi) share their first k units with the text; a
        // key of exactly k units sorts first among them.
        if (m_keys[lo].length == k) {
            const UserEntry& entry = *m_keys[lo].entry;
            const bool cutsLatinWord = IsLatinWordUnit(fold(text[pos + k - 1])) && pos + k < text.size() &&
                                       IsLatinWordUnit(fold(text[pos + k]));
            if (!cutsLatinWord && (!readingsOnly || entry.IsReading())) {
                best = &entry;
                length = k;
            }
            // Passed over even when refused: this key has no unit at k, and unitAt would read
            // beyond its word.
            ++lo;
        }
        if (lo >= hi || pos + k >= text.size())
            return best;
        const char16_t next = fold(text[pos + k]);
        auto unitAt = [&](const Key& key) { return m_units[key.offset + k]; };
        const auto begin = m_keys.begin();
        const auto from = std::lower_bound(begin + lo, begin + hi, next,
                                           [&](const Key& key, char16_t unit) { return unitAt(key) < unit; });
        const auto to = std::upper_bound(from, begin + hi, next,
                                         [&](char16_t unit, const Key& key) { return unit < unitAt(key); });
        if (from == to)
            return best;
        lo = static_cast<std::uint32_t>(from - begin);
        hi = static_cast<std::uint32_t>(to - begin);
    }
}

void UserDictionary::FindMatches(std::u16string_view text, std::vector<UserMatch>& matches, bool readingsOnly) const
{
    matches.clear();
    if (m_keys.empty())
        return;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 0;
        if (const UserEntry* entry = LongestAt(text, pos, readingsOnly, length)) {
            matches.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(length), entry});
            pos += length;
            continue;
        }
        // Steps over a whole code point, so that no search starts at the second half of a
        // surrogate pair.
        std::size_t units = 0;
        CodePointAt(text, pos, units);
        pos += units;
    }
}

}  // namespace reading
