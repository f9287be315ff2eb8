#pragma once
// Ids of the platform's own messages. Their texts are part of the program's
// string table, in the program's language, as on Windows.

#include "platform/base/WinTypes.h"

inline constexpr UINT AFX_IDP_PARSE_INT = 0xF110;
inline constexpr UINT AFX_IDP_PARSE_UINT = 0xF117;

inline constexpr UINT AFX_IDP_FILE_NONE = 0xF120;
inline constexpr UINT AFX_IDP_FILE_GENERIC = 0xF121;
inline constexpr UINT AFX_IDP_FILE_NOT_FOUND = 0xF122;
inline constexpr UINT AFX_IDP_FILE_BAD_PATH = 0xF123;
inline constexpr UINT AFX_IDP_FILE_TOO_MANY_OPEN = 0xF124;
inline constexpr UINT AFX_IDP_FILE_ACCESS_DENIED = 0xF125;
inline constexpr UINT AFX_IDP_FILE_INVALID_FILE = 0xF126;
inline constexpr UINT AFX_IDP_FILE_REMOVE_CURRENT = 0xF127;
inline constexpr UINT AFX_IDP_FILE_DIR_FULL = 0xF128;
inline constexpr UINT AFX_IDP_FILE_BAD_SEEK = 0xF129;
inline constexpr UINT AFX_IDP_FILE_HARD_IO = 0xF12A;
inline constexpr UINT AFX_IDP_FILE_SHARING = 0xF12B;
inline constexpr UINT AFX_IDP_FILE_LOCKING = 0xF12C;
inline constexpr UINT AFX_IDP_FILE_DISKFULL = 0xF12D;
inline constexpr UINT AFX_IDP_FILE_EOF = 0xF12E;
