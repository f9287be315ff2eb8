#pragma once
// How data exchange reads a typed number: as scanf's "%d" and "%u" read it.
// Leading blanks, an optional sign and the digits count; anything after the
// digits is ignored. A value beyond the 32-bit range saturates rather than
// wrapping to an unrelated number; "%u" takes a minus sign modulo 2^32, so
// "-1" reads as 4294967295. Both return false when no digit follows the blanks
// and the sign.

#include "platform/afxcore/CString.h"

bool AfxParseSigned(const CString& text, int& value);
bool AfxParseUnsigned(const CString& text, UINT& value);
