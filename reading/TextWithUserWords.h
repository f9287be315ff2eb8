#pragma once
// A text ready to be read, with the user's words in it: numbers and symbols
// normalised, except inside the user's words; a replacement's text put in
// place of its word and normalised like any text; a word with a reading kept
// as written, its place noted so that its reading wins over the word list and
// the rules.

#include "reading/UserDictionary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

// A user's word that is read as its entry says, at its place in the text
// being read.
struct FixedReading {
    std::uint32_t start;   // in UTF-16 units
    std::uint32_t length;
    const UserEntry* entry;
};

// Without a dictionary, the text normalised. `readings`, when given, receives
// the words read by their entries, in order.
std::u16string NormalizeWithUserWords(std::u16string_view text, const UserDictionary* words,
                                      std::vector<FixedReading>* readings);

}  // namespace reading
