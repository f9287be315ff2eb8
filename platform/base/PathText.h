#pragma once
// File names are bytes on Linux, and need not be UTF-8. A path travels through
// the program's UTF-16 strings with each byte that is not part of well-formed
// UTF-8 kept as the lone surrogate U+DC80 to U+DCFF, and comes back to the
// very same bytes for the system. Shown to a user (Utf16ToUtf8), such a byte
// reads as U+FFFD.

#include <string>
#include <string_view>

std::u16string PathToUtf16(std::string_view bytes);
std::string PathFromUtf16(std::u16string_view path);

// A path's bytes as a user sees them: UTF-8, with U+FFFD for each byte that
// is not part of well-formed UTF-8.
std::string PathForDisplay(std::string_view bytes);
