#pragma once
// The closing quotes and brackets that may follow the end of a sentence
// (他说：“走吧。”), and belong to it: where the voice pauses and where a
// subtitle line ends both look past them.

bool IsClosingMark(char16_t c);
