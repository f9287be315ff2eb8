/*
 * Creates SAPI tokens and categories bound to an id, handing an object out once creation and
 * binding have both succeeded. A token's display name is found by fallbacks: the resource string
 * in the registry key that its id spells out, then the value named by the language, then the
 * default value. The last step is taken when the language's value is not found; another failure
 * there goes back to the caller.
 */
#include "speech/service/SpeechObjects.h"

#include "platform/base/SystemInfo.h"
#include "platform/com/WinError.h"
#include "platform/sapi/Registry.h"

#include <string_view>

HRESULT MakeToken(LPCWSTR id, ISpObjectToken** token)
{
    ISpObjectToken* made = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SpObjectToken, nullptr, CLSCTX_ALL, IID_ISpObjectToken,
                                  reinterpret_cast<void**>(&made));
    if (SUCCEEDED(hr)) {
        // Until SetId succeeds this function owns the new object, so a failed binding releases it
        // here and *token keeps whatever it held before.
        hr = made->SetId(nullptr, id, FALSE);
        if (SUCCEEDED(hr))
            *token = made;
        else
            made->Release();
    }
    return hr;
}

HRESULT MakeCategory(LPCWSTR id, ISpObjectTokenCategory** category, BOOL create)
{
    ISpObjectTokenCategory* made = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL, IID_ISpObjectTokenCategory,
                                  reinterpret_cast<void**>(&made));
    if (SUCCEEDED(hr)) {
        hr = made->SetId(id, create);
        if (SUCCEEDED(hr))
            *category = made;
        else
            made->Release();
    }
    return hr;
}

namespace {

constexpr DWORD kDescriptionBytes = 520;  // 260 UTF-16 units with the terminator

// The localised name stored as a resource string under the token's key.
HRESULT LoadResourceDescription(ISpObjectToken* token, WCHAR** description)
{
    WCHAR* id = nullptr;
    HRESULT hr = token->GetId(&id);
    if (FAILED(hr))
        return hr;

    // The id is a registry path: a root key, a backslash, the subkey.
    const std::u16string_view path(id);
    // For HKEY_LOCAL_MACHINE\SOFTWARE the backslash is at index 18, so the head is the first 18
    // characters and the subkey starts at id + 19. With no backslash or another head, root stays
    // null and no key is opened.
    const size_t slash = path.find(u'\\');
    HKEY root = nullptr;
    if (slash != std::u16string_view::npos) {
        const std::u16string_view head = path.substr(0, slash);
        if (head == u"HKEY_LOCAL_MACHINE")
            root = HKEY_LOCAL_MACHINE;
        else if (head == u"HKEY_CURRENT_USER")
            root = HKEY_CURRENT_USER;
    }
    HKEY key = nullptr;
    if (!root) {
        hr = HRESULT_FROM_WIN32(ERROR_BAD_ARGUMENTS);  // a path that names no root key
    } else {
        LONG error = RegOpenKeyExW(root, id + slash + 1, 0, KEY_QUERY_VALUE, &key);
        if (error == ERROR_SUCCESS) {
            *description = static_cast<WCHAR*>(CoTaskMemAlloc(kDescriptionBytes));
            if (!*description)
                hr = E_OUTOFMEMORY;
            else
                error = RegLoadMUIStringW(key, u"Description", *description, kDescriptionBytes, nullptr,
                                          REG_MUI_STRING_TRUNCATE, nullptr);
        }
        // When the allocation fails, error is still ERROR_SUCCESS and hr keeps E_OUTOFMEMORY. When
        // the string fails to load, the buffer stays in *description for DescribeToken to free.
        if (error != ERROR_SUCCESS && SUCCEEDED(hr))
            hr = HRESULT_FROM_WIN32(error);
    }
    if (key)
        RegCloseKey(key);
    CoTaskMemFree(id);
    return hr;
}

}  // namespace

HRESULT DescribeToken(ISpObjectToken* token, WCHAR** description, LANGID language)
{
    if (!description)
        return E_POINTER;
    *description = nullptr;

    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExW(&version) == 1 && version.dwMajorVersion >= 6) {
        // The resource-string loader is part of this platform; Windows before
        // version 6 lacked it, which the version test stands for.
        const HRESULT hr = LoadResourceDescription(token, description);
        if (SUCCEEDED(hr))
            return hr;
    }

    // A failed load may have left its buffer here. CoTaskMemFree takes null too, which covers a
    // load that was skipped or never allocated.
    CoTaskMemFree(*description);
    *description = nullptr;
    const std::u16string valueName = LanguageValueName(language);
    HRESULT hr = token->GetStringValue(valueName.c_str(), description);
    if (hr == SPERR_NOT_FOUND)
        hr = token->GetStringValue(nullptr, description);
    return hr;
}
