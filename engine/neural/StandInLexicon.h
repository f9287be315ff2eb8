#pragma once
// The lexicon a natural voice is given in place of its own: each toned
// syllable it can say gets a stand-in, one Chinese character that the text
// sent to the voice then holds for that syllable, so that the voice says
// the syllables the reading front end chose and nothing of its own reading.
// The stand-ins are CJK Unified Ideographs (U+4E00 onwards): every family's
// text handling keeps such a character whole as one word, while private-use
// characters are lost by Kokoro's. The voice's own entries for Latin words
// are kept, so that a voice that speaks English still does.

#include "engine/neural/SyllableTokens.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace engine::neural {

class StandInLexicon {
public:
    // `voiceLexicon`: the voice's lexicon.txt, whose lines for Latin words
    // are kept (may be empty).
    StandInLexicon(const SyllableTable& table, std::string_view voiceLexicon);

    // The lexicon's text, as lexicon.txt is written ("WORD TOKEN TOKEN…" a line).
    const std::string& Text() const { return m_text; }
    // The stand-in of a toned syllable, UTF-8; empty when the voice cannot say it.
    std::string_view StandIn(std::string_view syllable) const;
    // Whether the voice's lexicon has the Latin word (in lower case).
    bool HasWord(std::string_view lowerCaseWord) const { return m_words.count(std::string(lowerCaseWord)) > 0; }

private:
    std::string m_text;
    std::unordered_map<std::string, std::string> m_standIns;
    std::unordered_set<std::string> m_words;
};

}  // namespace engine::neural
