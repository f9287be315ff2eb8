#include "platform/sapi/Tokens.h"

#include "platform/base/SystemInfo.h"
#include "platform/base/Utf.h"
#include "platform/sapi/AudioOutput.h"
#include "platform/sapi/EspeakEngine.h"
#include "platform/sapi/Registry.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace sapi {

namespace {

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

// Names that ICU does not give as a Chinese reader expects: the Chinese
// languages, languages ICU has no Chinese name for (constructed and
// historical ones among them), and eSpeak NG's accents and variants, which
// ICU would write as raw private-use codes ("专用=nyc").
struct KnownName {
    const char* language;
    const char16_t* chinese;
    const char16_t* english;
};
constexpr KnownName kKnownNames[] = {
    {"cmn-latn-pinyin", u"中文（普通话）", u"Chinese (Mandarin)"},
    {"yue", u"中文（粤语）", u"Chinese (Cantonese)"},
    {"hak", u"中文（客家话）", u"Chinese (Hakka)"},
    {"bpy", u"比什努普里亚语", u"Bishnupriya Manipuri"},
    {"chr-US-Qaaa-x-west", u"切罗基语（西部）", u"Cherokee (Western)"},
    {"en-gb-scotland", u"英语（苏格兰）", u"English (Scotland)"},
    {"en-gb-x-gbclan", u"英语（英国，兰开斯特口音）", u"English (Lancaster)"},
    {"en-gb-x-gbcwmd", u"英语（英国，西米德兰兹口音）", u"English (West Midlands)"},
    {"en-gb-x-rp", u"英语（英国，标准发音）", u"English (Received Pronunciation)"},
    {"en-us-nyc", u"英语（美国，纽约口音）", u"English (America, New York City)"},
    {"fa-latn", u"波斯语（拉丁字母）", u"Persian (Pinglish)"},
    {"hy", u"亚美尼亚语（东部）", u"Armenian (East Armenia)"},
    {"hyw", u"亚美尼亚语（西部）", u"Armenian (West Armenia)"},
    {"lfn", u"新共同语言", u"Lingua Franca Nova"},
    {"ltg", u"拉特加莱语", u"Latgalian"},
    {"nci", u"古典纳瓦特尔语", u"Nahuatl (Classical)"},
    {"piqd", u"克林贡语", u"Klingon"},
    {"py", u"派亚什语", u"Pyash"},
    {"qdb", u"贝尔特语", u"Lang Belta"},
    {"qya", u"昆雅语", u"Quenya"},
    {"sjn", u"辛达林语", u"Sindarin"},
    {"vi", u"越南语（北部）", u"Vietnamese (Northern)"},
    {"vi-vn-x-central", u"越南语（中部）", u"Vietnamese (Central)"},
    {"vi-vn-x-south", u"越南语（南部）", u"Vietnamese (Southern)"},
};

// The Chinese name of a language tag, from ICU's display names.
std::u16string ChineseName(const std::string& languageTag)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(languageTag, status);
    if (U_FAILURE(status))
        return Utf8ToUtf16Replacing(languageTag);
    icu::UnicodeString name;
    // Language and region only: eSpeak's private subtags have no display names.
    icu::Locale(locale.getLanguage(), locale.getCountry()).getDisplayName(icu::Locale("zh", "CN"), name);
    return std::u16string(reinterpret_cast<const char16_t*>(name.getBuffer()), static_cast<size_t>(name.length()));
}

std::u16string EnglishName(const std::string& engineName)
{
    std::string name = engineName;
    std::replace(name.begin(), name.end(), '_', ' ');
    return Utf8ToUtf16Replacing(name);
}

// Mandarin first (the interface language), then the other Chinese voices, then the rest.
int VoiceRank(const std::string& language)
{
    if (language == "cmn-latn-pinyin")
        return 0;
    if (language == "yue" || language == "hak" || language.rfind("zh", 0) == 0)
        return 1;
    return 2;
}

std::shared_ptr<const TokenData> MakeVoiceToken(const std::string& language, const std::string& engineVoice,
                                                std::u16string chinese, std::u16string english)
{
    auto data = std::make_shared<TokenData>();
    data->kind = TokenData::Kind::Voice;
    data->id = TokenRegistry::VoiceTokenId(language);
    data->engineVoice = engineVoice;
    data->language = language;
    data->values[u""] = english;
    data->values[u"409"] = english;
    data->values[LanguageValueName(GetUserDefaultUILanguage())] = chinese;  // the interface language's name
    return data;
}

}  // namespace

std::u16string TokenRegistry::VoiceTokenId(std::string_view language)
{
    return std::u16string(SPCAT_VOICES) + u"\\Tokens\\eSpeak-NG_" + Utf8ToUtf16Replacing(std::string(language));
}

TokenRegistry::TokenRegistry()
{
    std::vector<EspeakVoice> voices = EspeakEngine::Instance().Voices();
    std::stable_sort(voices.begin(), voices.end(),
                     [](const EspeakVoice& a, const EspeakVoice& b) { return VoiceRank(a.language) < VoiceRank(b.language); });
    std::set<std::string> languages;
    std::set<std::u16string> chineseNames;
    for (const EspeakVoice& voice : voices) {
        // One token per language. Plain "cmn" reads the tone digits of its own
        // pinyin aloud, so Mandarin is its pinyin voice.
        if (voice.language.empty() || voice.language == "cmn" || !languages.insert(voice.language).second)
            continue;
        std::u16string chinese;
        std::u16string english = EnglishName(voice.name);
        for (const KnownName& known : kKnownNames)
            if (voice.language == known.language) {
                chinese = known.chinese;
                english = known.english;
            }
        if (chinese.empty())
            chinese = ChineseName(voice.language);
        // Should two voices still share a Chinese name, the later ones are numbered.
        const std::u16string shared = chinese;
        for (int n = 2; !chineseNames.insert(chinese).second; ++n)
            chinese = shared + u"（" + Utf8ToUtf16Replacing(std::to_string(n)) + u"）";
        m_voices.push_back(MakeVoiceToken(voice.language, voice.identifier, chinese, english));
        if (voice.language == "cmn-latn-pinyin")
            m_voices.push_back(MakeVoiceToken(voice.language + "-female", voice.identifier + "+f2",
                                              u"中文（普通话，女声）", u"Chinese (Mandarin, female)"));
    }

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
    const std::vector<std::shared_ptr<const TokenData>>& m_tokens;
    size_t m_next = 0;
};

}  // namespace

HRESULT SpObjectTokenCategory::SetId(LPCWSTR pszCategoryId, BOOL)
{
    if (!pszCategoryId)
        return E_POINTER;
    if (m_tokens)
        return SPERR_ALREADY_INITIALIZED;
    const TokenRegistry& registry = TokenRegistry::Instance();
    if (EqualsIgnoringCase(pszCategoryId, SPCAT_VOICES)) {
        // Without the engine's data there are no voices to offer.
        if (FAILED(EspeakEngine::Instance().Initialize()))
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
    if (m_tokens->empty())
        return SPERR_NOT_FOUND;
    *ppszCoMemTokenId = CoTaskMemString(m_tokens->front()->id);
    return *ppszCoMemTokenId ? S_OK : E_OUTOFMEMORY;
}

}  // namespace sapi
