#pragma once
// The lists the rules of reading go by, kept as text with their sources in
// this folder and built into the library: one entry a line, its fields
// separated by tabs, '#' starting a comment, blank lines skipped.

#include <string>
#include <string_view>
#include <vector>

namespace reading::lists {

// surnames.txt: family names, and the readings of those whose reading as a
// family name is not the character's usual one.
std::u16string_view Surnames();
// transliterations.txt: the characters that transliterated names use, and
// their readings where these differ.
std::u16string_view Transliterations();
// code-words.txt: the words after which digits are a code (尾号, 订单).
std::u16string_view CodeWords();

// The entries of a list, each as its fields.
std::vector<std::vector<std::u16string_view>> Entries(std::u16string_view list);

// A field of ASCII letters and digits (a toned syllable, "zeng1"), or empty
// where it holds anything else.
std::string AsciiField(std::u16string_view field);

// The one character a field holds, or 0 where it holds more or none.
char32_t CharacterField(std::u16string_view field);

}  // namespace reading::lists
