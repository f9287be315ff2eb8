/*
 * Serves names transliterated into Chinese characters from one shared list: an entry with a single
 * field is a marker that reveals such a name, and an entry with a syllable as well gives the
 * character's reading there.
 */
#include "reading/ForeignNames.h"

#include "reading/lists/ReadingLists.h"

namespace reading {

namespace {

// The characters that transliteration uses far more than Chinese words do.
const std::u32string& Markers()
{
    static const std::u32string markers = [] {
        std::u32string out;
        for (const auto& entry : lists::Entries(lists::Transliterations()))
            if (entry.size() == 1 && lists::CharacterField(entry[0]) != 0)
                out += lists::CharacterField(entry[0]);
        return out;
    }();
    return markers;
}

}  // namespace

ForeignNames::ForeignNames(const Dictionary& dictionary)
{
    for (const auto& entry : lists::Entries(lists::Transliterations())) {
        if (entry.size() < 2 || lists::CharacterField(entry[0]) == 0)
            continue;
        const SyllableId id = dictionary.FindSyllable(lists::AsciiField(entry[1]));
        // A syllable the dictionary lacks drops its entry, and Reading then treats the character
        // as not listed.
        if (id != kNoSyllable)
            m_readings.emplace_back(lists::CharacterField(entry[0]), id);
    }
}

bool ForeignNames::LooksTransliterated(std::u32string_view chars)
{
    if (chars.size() < 2)
        return false;
    // One marker anywhere is enough, but a lone character was turned away above, since markers
    // stand in ordinary text too.
    for (char32_t c : chars)
        if (Markers().find(c) != std::u32string::npos)
            return true;
    return false;
}

SyllableId ForeignNames::Reading(char32_t c) const
{
    for (const auto& [character, syllable] : m_readings)
        if (character == c)
            return syllable;
    return kNoSyllable;
}

}  // namespace reading
