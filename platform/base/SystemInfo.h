#pragma once
// What the program asks of the system about itself: the interface language
// and the system's version.

#include "platform/base/WinTypes.h"

#include <string>

// The user interface language. The program's interface is Chinese (PRC)
// whatever the desktop's language, so it is 0x0804.
LANGID GetUserDefaultUILanguage();

// The name of a registry value kept for a language: the language id in
// lower-case hexadecimal without leading zeros (0x0804 → "804").
std::u16string LanguageValueName(LANGID language);

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);

// Reports version 10.0: this platform has what programs look for in Windows 6
// and later, such as localised resource strings for voice names.
BOOL GetVersionExW(OSVERSIONINFOW* info);
