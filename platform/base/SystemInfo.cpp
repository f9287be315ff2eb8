#include "platform/base/SystemInfo.h"

LANGID GetUserDefaultUILanguage()
{
    return 0x0804;
}

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
        return FALSE;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = 0;
    return TRUE;
}
