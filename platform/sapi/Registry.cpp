/*
 * Answers registry reads from the in-memory token table. Opening a key finds a token by its full
 * id and returns a heap-allocated handle that shares ownership of it; loading a string reads that
 * token's values; closing deletes the handle. The predefined root keys are numbers cast to
 * pointers, so they must be turned away before a handle is dereferenced or deleted.
 */
#include "platform/sapi/Registry.h"

#include "platform/base/SystemInfo.h"
#include "platform/sapi/Tokens.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

struct HKEY__ {
    std::shared_ptr<const sapi::TokenData> token;
};

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, DWORD, HKEY* phkResult)
{
    if (!phkResult || !lpSubKey)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // The service keeps its tokens for the whole machine only.
    if (hKey != HKEY_LOCAL_MACHINE)
        return ERROR_FILE_NOT_FOUND;
    // Token ids are stored with the root's name, so it goes back in front of the subkey.
    auto token = sapi::TokenRegistry::Instance().Find(u"HKEY_LOCAL_MACHINE\\" + std::u16string(lpSubKey));
    if (!token)
        return ERROR_FILE_NOT_FOUND;
    *phkResult = new HKEY__{std::move(token)};
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    if (!hKey || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    delete hKey;
    return ERROR_SUCCESS;
}

LONG RegLoadMUIStringW(HKEY hKey, LPCWSTR pszValue, LPWSTR pszOutBuf, DWORD cbOutBuf, DWORD* pcbData, DWORD Flags,
                       LPCWSTR)
{
    if (!hKey || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    if (!pszOutBuf || cbOutBuf < sizeof(WCHAR))
        return ERROR_INVALID_PARAMETER;
    if (!pszValue || std::u16string_view(pszValue) != u"Description")
        return ERROR_FILE_NOT_FOUND;
    const auto& values = hKey->token->values;
    auto it = values.find(LanguageValueName(GetUserDefaultUILanguage()));
    if (it == values.end())
        it = values.find(u"");
    if (it == values.end())
        return ERROR_FILE_NOT_FOUND;

    const std::u16string& text = it->second;
    // One unit is kept for the terminator; the size check above stops the subtraction from
    // wrapping. With 10 bytes, room is 4: a five-unit text fails, or is cut to four units and
    // reported as 10 bytes.
    const size_t room = cbOutBuf / sizeof(WCHAR) - 1;
    if (text.size() > room && !(Flags & REG_MUI_STRING_TRUNCATE))
        return ERROR_MORE_DATA;
    const size_t units = std::min(text.size(), room);
    std::memcpy(pszOutBuf, text.data(), units * sizeof(WCHAR));
    pszOutBuf[units] = 0;
    if (pcbData)
        *pcbData = static_cast<DWORD>((units + 1) * sizeof(WCHAR));
    return ERROR_SUCCESS;
}
