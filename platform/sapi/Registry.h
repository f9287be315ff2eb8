#pragma once
// The registry as far as programs read it for the speech service: the keys are
// the tokens' ids under HKEY_LOCAL_MACHINE, and a token's "Description" value
// is its localised name, in the user interface language, as a resource string.
// Nothing is ever written.

#include "platform/com/WinError.h"


struct HKEY__;
using HKEY = HKEY__*;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000001));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000002));

inline constexpr DWORD KEY_QUERY_VALUE = 0x0001;
inline constexpr DWORD REG_MUI_STRING_TRUNCATE = 0x00000001;

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY* phkResult);
LONG RegCloseKey(HKEY hKey);
// Loads a resource-string value into a buffer of cbOutBuf bytes. With
// REG_MUI_STRING_TRUNCATE a longer text is cut to fit; otherwise it fails with
// ERROR_MORE_DATA.
LONG RegLoadMUIStringW(HKEY hKey, LPCWSTR pszValue, LPWSTR pszOutBuf, DWORD cbOutBuf, DWORD* pcbData, DWORD Flags,
                       LPCWSTR pszDirectory);
