#pragma once
// Text for a place that holds one line of plain text, such as a tag or a
// playlist's title: a player shows control characters as garbage, or acts on
// them (a line break ends a playlist entry).

#include <string>
#include <string_view>

// Control characters (C0, DEL, C1 such as U+0085) and the line and
// paragraph separators U+2028 and U+2029.
bool IsControlOrSeparator(char16_t c);

// Each control character (C0, DEL, C1 such as U+0085) and each line or
// paragraph separator (U+2028, U+2029) becomes a space; runs of spaces
// become one, and none is left at either end.
std::u16string AsOneLine(std::u16string_view text);

// Whether `text` is well-formed UTF-8 holding no C0 control character nor DEL:
// a name a user reads, such as a voice's, fit for one line as it is.
bool IsPlainUtf8Line(std::string_view text);
