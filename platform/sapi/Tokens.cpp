/*
 * Builds one fixed list of voices and one of audio outputs, then answers COM-style token calls
 * from them. The registry is filled on its first use and is read-only from then on, so tokens
 * share its entries and categories and enumerators point straight at its lists. A token or
 * category starts empty and must be given an id through SetId before its other calls work, and it
 * takes an id only once. Strings handed out are task-memory copies.
 */
#include "platform/sapi/Tokens.h"

#include "platform/base/SystemInfo.h"
#include "platform/base/Utf.h"
#include "platform/sapi/AudioOutput.h"
#include "platform/sapi/Registry.h"

#include <algorithm>
#include <cstring>

namespace sapi {

namespace {

// Folds only ASCII A to Z, by adding 32 ('A' is 65, 'a' is 97); other characters must match
// exactly, whatever the locale.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::shared_ptr<const TokenData> MakeVoiceToken(const engine::VoiceInfo& voice)
{
    auto data = std::make_shared<TokenData>();
    data->kind = TokenData::Kind::Voice;
    data->id = TokenRegistry::VoiceTokenId(voice.id);
    data->voice = voice;
    data->values[u""] = voice.englishName;
    data->values[u"409"] = voice.englishName;
    data->values[LanguageValueName(GetUserDefaultUILanguage())] = voice.chineseName;  // the interface language's name
    return data;
}

}  // namespace

// rfind with position 0 can match only at the start, so this is a prefix test. The prefix stays in
// the result: "en" ends as "\Tokens\eSpeak-NG_en", "neural:x" as "\Tokens\Tembrix_neural:x".
std::u16string TokenRegistry::VoiceTokenId(std::string_view voiceId)
{
    // A natural voice's id says so itself ("neural:NAME").
    const bool natural = voiceId.rfind("neural:", 0) == 0;
    return std::u16string(SPCAT_VOICES) + (natural ? u"\\Tokens\\Tembrix_" : u"\\Tokens\\eSpeak-NG_") +
           Utf8ToUtf16Replacing(std::string(voiceId));
}

TokenRegistry::TokenRegistry()
{
    // The order here is the order of enumeration, and the first voice becomes the category's
    // default.
    for (const engine::VoiceInfo& voice : engine::OfferedVoices())
        m_voices.push_back(MakeVoiceToken(voice));

    auto device = std::make_shared<TokenData>();
    device->kind = TokenData::Kind::AudioOutput;
    device->id = std::u16string(SPCAT_AUDIOOUT) + u"\\TokenEnums\\PulseAudio\\Default";
    device->values[u""] = u"Default audio output";
    device->values[u"409"] = u"Default audio output";
    device->values[u"804"] = u"默认音频输出设备";
    m_audioOutputs.push_back(device);
}

const TokenRegistry& TokenRegistry::Instance()
{
    // A function-local static is constructed once even when threads race to the first call, and it
    // lasts until the program exits, which the raw pointers and references to its lists rely on.
    static const TokenRegistry registry;
    return registry;
}

std::shared_ptr<const TokenData> TokenRegistry::Find(std::u16string_view id) const
{
    for (const auto* list : {&m_voices, &m_audioOutputs})
        for (const auto& token : *list)
            if (EqualsIgnoringCase(token->id, id))
                return token;
    return nullptr;
}

LPWSTR CoTaskMemString(std::u16string_view text)
{
    // One extra unit holds the terminator, since a view need not end in one. The caller owns the
    // copy; null means that memory ran out.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (copy) {
        std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
        copy[text.size()] = 0;
    }
    return copy;
}

// ---- Tokens -----------------------------------------------------------------

HRESULT SpObjectToken::SetId(LPCWSTR, LPCWSTR pszTokenId, BOOL)
{
    if (!pszTokenId)
        return E_POINTER;
    if (m_data)
        return SPERR_ALREADY_INITIALIZED;
    // A failed lookup leaves the token empty, so SetId may be tried again with another id.
    m_data = TokenRegistry::Instance().Find(pszTokenId);
    return m_data ? S_OK : SPERR_NOT_FOUND;
}

HRESULT SpObjectToken::GetId(LPWSTR* ppszCoMemTokenId)
{
    if (!ppszCoMemTokenId)
        return E_POINTER;
    *ppszCoMemTokenId = nullptr;
    if (!m_data)
        return SPERR_UNINITIALIZED;
    *ppszCoMemTokenId = CoTaskMemString(m_data->id);
    return *ppszCoMemTokenId ? S_OK : E_OUTOFMEMORY;
}

HRESULT SpObjectToken::GetStringValue(LPCWSTR pszValueName, LPWSTR* ppszValue)
{
    if (!ppszValue)
        return E_POINTER;
    *ppszValue = nullptr;
    if (!m_data)
        return SPERR_UNINITIALIZED;
    // A null name and an empty one both read the default value. Names match exactly, and a missing
    // language does not fall back to the default.
    const auto it = m_data->values.find(pszValueName ? std::u16string(pszValueName) : std::u16string());
    if (it == m_data->values.end())
        return SPERR_NOT_FOUND;
    *ppszValue = CoTaskMemString(it->second);
    return *ppszValue ? S_OK : E_OUTOFMEMORY;
}

HRESULT SpObjectToken::CreateInstance(IUnknown* pUnkOuter, DWORD, REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (!m_data)
        return SPERR_UNINITIALIZED;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    if (m_data->kind != TokenData::Kind::AudioOutput)
        return E_NOINTERFACE;  // a voice token is used through ISpVoice::SetVoice
    auto* device = new SpAudioOut;
    const HRESULT hr = device->QueryInterface(riid, ppvObject);
    // Gives up the reference held since creation: after a successful query the caller's is the one
    // left, and after a failed one the device is freed.
    device->Release();
    return hr;
}

// ---- Categories and their enumerations --------------------------------------

namespace {

class TokenEnumerator final : public IEnumSpObjectTokens, public RefCounted {
public:
    explicit TokenEnumerator(const std::vector<std::shared_ptr<const TokenData>>& tokens) : m_tokens(tokens) {}

    TEMBRIX_REFCOUNTED_UNKNOWN(IEnumSpObjectTokens, IUnknown)

    HRESULT Next(ULONG celt, ISpObjectToken** pelt, ULONG* pceltFetched) override
    {
        if (!pelt)
            return E_POINTER;
        ULONG fetched = 0;
        // The position carries over between calls: with three tokens and celt 2, the first call
        // gives two and S_OK, the second gives one and S_FALSE.
        while (fetched < celt && m_next < m_tokens.size())
            pelt[fetched++] = new SpObjectToken(m_tokens[m_next++]);
        if (pceltFetched)
            *pceltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }

    HRESULT GetCount(ULONG* pulCount) override
    {
        if (!pulCount)
            return E_POINTER;
        *pulCount = static_cast<ULONG>(m_tokens.size());
        return S_OK;
    }

private:
    // Refers to the registry's own list rather than a copy, so it must not be given a temporary
    // one.
    const std::vector<std::shared_ptr<const TokenData>>& m_tokens;
    size_t m_next = 0;
};

}  // namespace

HRESULT SpObjectTokenCategory::SetId(LPCWSTR pszCategoryId, BOOL)
{
    if (!pszCategoryId)
        return E_POINTER;
    // Once a category is chosen it cannot be switched; a failed call leaves m_tokens null and can
    // be repeated.
    if (m_tokens)
        return SPERR_ALREADY_INITIALIZED;
    const TokenRegistry& registry = TokenRegistry::Instance();
    if (EqualsIgnoringCase(pszCategoryId, SPCAT_VOICES)) {
        // Without the synthesiser there are no voices to offer.
        if (registry.Voices().empty())
            return SPERR_NOT_FOUND;
        m_tokens = &registry.Voices();
    } else if (EqualsIgnoringCase(pszCategoryId, SPCAT_AUDIOOUT)) {
        m_tokens = &registry.AudioOutputs();
    } else {
        return SPERR_NOT_FOUND;
    }
    return S_OK;
}

HRESULT SpObjectTokenCategory::EnumTokens(LPCWSTR, LPCWSTR, IEnumSpObjectTokens** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    if (!m_tokens)
        return SPERR_UNINITIALIZED;
    *ppEnum = new TokenEnumerator(*m_tokens);
    return S_OK;
}

HRESULT SpObjectTokenCategory::GetDefaultTokenId(LPWSTR* ppszCoMemTokenId)
{
    if (!ppszCoMemTokenId)
        return E_POINTER;
    *ppszCoMemTokenId = nullptr;
    if (!m_tokens)
        return SPERR_UNINITIALIZED;
    // Guards front(), which is undefined on an empty list.
    if (m_tokens->empty())
        return SPERR_NOT_FOUND;
    *ppszCoMemTokenId = CoTaskMemString(m_tokens->front()->id);
    return *ppszCoMemTokenId ? S_OK : E_OUTOFMEMORY;
}

}  // namespace sapi
