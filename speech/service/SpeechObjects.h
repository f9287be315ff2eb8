#pragma once
// Making the speech service's tokens and categories from their ids, and
// describing a voice token by its name for the user.

#include "platform/sapi/Sapi.h"

// A token bound to an id; *token is set only when creation and binding both succeed.
HRESULT MakeToken(LPCWSTR id, ISpObjectToken** token);
// A category bound to an id; *category is set only when both succeed.
HRESULT MakeCategory(LPCWSTR id, ISpObjectTokenCategory** category, BOOL create);

// The token's name for the user, in task memory (the caller frees it): the
// localised resource string under the token's registry key first (cut to 259
// units), then the value named by the language in hexadecimal ("804"), then
// the token's default value.
HRESULT DescribeToken(ISpObjectToken* token, WCHAR** description, LANGID language);
