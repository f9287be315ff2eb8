#pragma once
// A multi-line edit control gives back its text (GetWindowText, DDX_Text)
// with every line break as CR LF, whatever broke the line in the text it was
// given: LF, CR, CR LF, CR CR LF (a soft line break of Windows' edit
// controls), a line or paragraph separator (U+2028, U+2029). Positions found
// in a text before it went into the control move with the line breaks
// before them.

#include <cstddef>
#include <string_view>
#include <vector>

// Where `positions` (UTF-16 units of `given`, in any order) fall in the text
// a multi-line edit control gives back once it was given `given`. A position
// inside a line break (between CR and LF) goes to the start of its CR LF; one
// past the end of `given` stays as far past the end.
std::vector<std::size_t> EditControlPositions(std::u16string_view given, std::vector<std::size_t> positions);
