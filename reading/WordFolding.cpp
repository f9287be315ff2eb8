/*
 * Builds a table with one entry for each UTF-16 unit, which brings words to one form for
 * comparing: lower case, half width, Simplified. Folding is one lookup a unit, so a text keeps its
 * length. Shared makes one table on first use and gives the same one to later callers.
 */
#include "reading/WordFolding.h"

#include "reading/SharedDictionary.h"
#include "reading/TraditionalText.h"

#include <mutex>

namespace reading {

WordFolding::WordFolding(const std::vector<std::pair<char32_t, char32_t>>& traditional) : m_table(0x10000)
{
    for (std::size_t unit = 0; unit < m_table.size(); ++unit)
        m_table[unit] = static_cast<char16_t>(unit);
    // Must come before the full-width loop, which copies these entries: Ａ (0xFF21) takes the entry
    // of 0x41, already a.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        m_table[c] = static_cast<char16_t>(c - u'A' + u'a');
    // Full-width ASCII (！ to ～) as ASCII, then in lower case.
    for (char16_t c = 0xFF01; c <= 0xFF5E; ++c)
        m_table[c] = m_table[c - 0xFF01 + 0x21];
    // Characters that need two units are left out, as the table maps one unit to one.
    for (const auto& [from, to] : traditional)
        if (from <= 0xFFFF && to <= 0xFFFF && (from < 0xD800 || from > 0xDFFF))
            m_table[from] = static_cast<char16_t>(to);
}

std::u16string WordFolding::Fold(std::u16string_view text) const
{
    std::u16string folded(text);
    for (char16_t& unit : folded)
        unit = m_table[unit];
    return folded;
}

std::shared_ptr<const WordFolding> WordFolding::Shared()
{
    static std::once_flag made;
    static std::shared_ptr<const WordFolding> folding;
    // Runs once: a folding made without a dictionary stays for the rest of the run.
    std::call_once(made, [] {
        const SharedDictionaryLoad load = SharedDictionary();
        if (!load.dictionary) {
            folding = std::make_shared<const WordFolding>();
            return;
        }
        const TraditionalText traditional(load.dictionary);
        folding = std::make_shared<const WordFolding>(traditional.SimplifiedCharacters());
    });
    return folding;
}

}  // namespace reading
