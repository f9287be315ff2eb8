/*
 * Answers system queries with fixed values and builds a value name from a language id.
 */
#include "platform/base/SystemInfo.h"

LANGID GetUserDefaultUILanguage()
{
    return 0x0804;
}

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    // The caller must set the size field first; any other size leaves the structure untouched.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
        return FALSE;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

std::u16string LanguageValueName(LANGID language)
{
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string name;
    // Digits come lowest first, so each goes in front; id 0 still gives "0".
    do {
        name.insert(name.begin(), digits[language & 0xF]);
        language = static_cast<LANGID>(language >> 4);
    } while (language);
    return name;
}
