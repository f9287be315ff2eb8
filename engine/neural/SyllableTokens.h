#pragma once
// How a natural voice says each toned syllable the reading front end writes
// ("zhang3", "lv4", "de5", the erhua "r5", the r-coloured "nar4" of 那儿): the
// voice's own tokens for it,
// worked out from the voice's tokens.txt by the conventions its family was
// trained with, so that the front end, not the voice's lexicon, decides what
// is said.
//
//   VITS (aishell3's layout): an initial and a toned final, then "#0" where
//     the voice has that token ("zhang3" → zh ang3 #0); syllables without an
//     initial are the final alone; the neutral tone is 5.
//   Matcha (baker's layout): the toned syllable itself as one token, the
//     neutral tone without a digit ("de"), ü as v.
//   Kokoro: its tokens are phoneme symbols (an initial, a final, a tone)
//     that only its Chinese lexicon (lexicon-zh.txt, made by misaki's front
//     end) shows, so the table is learnt from it: each entry of one
//     character votes for its spelling of the syllable our dictionary reads
//     that character alone with (a character with one reading only, three
//     votes), and the most voted spelling wins; the last token of an entry
//     is its tone, so a syllable the lexicon does not show is spelled as
//     another tone of it with its own tone's token (LearnSyllables).
// An r-coloured syllable (nar4) is said by the voice's own tokens for it
// where it has them (VITS: the final with r, "ar4"; Matcha: "nar4"), else as
// its syllable and the suffix er with the neutral tone, one after the other.
// A syllable whose tokens the voice lacks has no entry: UnmappedSyllables says
// which of the front end's syllables those are.

#include "engine/neural/VoiceFamily.h"
#include "reading/Dictionary.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine::neural {

// The voice's tokens, as its tokens.txt lists them ("SYMBOL ID" a line; a
// line that is only a number is the space).
std::unordered_set<std::string> ReadTokenSymbols(std::string_view tokensText);

// Toned syllable → the voice's tokens for it.
using SyllableTable = std::map<std::string, std::vector<std::string>>;

// The table of a VITS or Matcha voice with `tokens`, for the syllables in
// `syllables` it can say; empty for Kokoro (see LearnSyllables).
SyllableTable MapSyllables(VoiceFamily family, const std::unordered_set<std::string>& tokens,
                           const std::vector<std::string>& syllables);

// The table of a voice whose tokens only its lexicon shows (Kokoro), learnt
// from `lexicon` (lexicon.txt's layout) by our dictionary's readings.
SyllableTable LearnSyllables(std::string_view lexicon, const reading::Dictionary& dictionary,
                             const std::unordered_set<std::string>& tokens,
                             const std::vector<std::string>& syllables);

// Every toned syllable the front end can write: the dictionary's syllables and
// each of them in all five tones (a user's dictionary may give any tone of a
// syllable the dictionary knows), each also with its erhua (nar4), sorted.
std::vector<std::string> FrontEndSyllables(const reading::Dictionary& dictionary);

// The syllables of `syllables` the table has no tokens for, in their order.
std::vector<std::string> UnmappedSyllables(const SyllableTable& table, const std::vector<std::string>& syllables);

}  // namespace engine::neural
