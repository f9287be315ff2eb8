#pragma once
// Tokens and categories: the voices offered (the engine's voices, in its
// order, then the natural voices) and the audio outputs (the default PulseAudio sink). A token has a
// registry-style id and string values: the default value is the English
// name, and a value named by a language id in lower-case hexadecimal ("804",
// "409") is the name in that language.

#include "engine/voice/VoiceCatalog.h"
#include "platform/sapi/Sapi.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sapi {

struct TokenData {
    enum class Kind { Voice, AudioOutput };
    Kind kind;
    std::u16string id;
    std::map<std::u16string, std::u16string> values;  // "" is the default value
    engine::VoiceInfo voice;                           // for voices: the engine's voice
};

// Every token the service knows, built once.
class TokenRegistry {
public:
    static const TokenRegistry& Instance();

    const std::vector<std::shared_ptr<const TokenData>>& Voices() const { return m_voices; }
    const std::vector<std::shared_ptr<const TokenData>>& AudioOutputs() const { return m_audioOutputs; }
    std::shared_ptr<const TokenData> Find(std::u16string_view id) const;

    // "HKEY_LOCAL_MACHINE\...\Voices\Tokens\eSpeak-NG_<the voice's id>", or
    // "…\Tokens\Tembrix_neural:<name>" for a natural voice.
    static std::u16string VoiceTokenId(std::string_view voiceId);

private:
    TokenRegistry();
    std::vector<std::shared_ptr<const TokenData>> m_voices;
    std::vector<std::shared_ptr<const TokenData>> m_audioOutputs;
};

class SpObjectToken final : public ISpObjectToken, public RefCounted {
public:
    SpObjectToken() = default;
    explicit SpObjectToken(std::shared_ptr<const TokenData> data) : m_data(std::move(data)) {}

    TEMBRIX_REFCOUNTED_UNKNOWN(ISpObjectToken, IUnknown)

    HRESULT SetId(LPCWSTR pszCategoryId, LPCWSTR pszTokenId, BOOL fCreateIfNotExist) override;
    HRESULT GetId(LPWSTR* ppszCoMemTokenId) override;
    HRESULT GetStringValue(LPCWSTR pszValueName, LPWSTR* ppszValue) override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppvObject) override;

    // The data behind the token, or null before SetId.
    const TokenData* Data() const { return m_data.get(); }

private:
    std::shared_ptr<const TokenData> m_data;
};

class SpObjectTokenCategory final : public ISpObjectTokenCategory, public RefCounted {
public:
    TEMBRIX_REFCOUNTED_UNKNOWN(ISpObjectTokenCategory, IUnknown)

    HRESULT SetId(LPCWSTR pszCategoryId, BOOL fCreateIfNotExist) override;
    HRESULT EnumTokens(LPCWSTR pszReqAttribs, LPCWSTR pszOptAttribs, IEnumSpObjectTokens** ppEnum) override;
    HRESULT GetDefaultTokenId(LPWSTR* ppszCoMemTokenId) override;

private:
    const std::vector<std::shared_ptr<const TokenData>>* m_tokens = nullptr;
};

// A copy of a string in task memory.
LPWSTR CoTaskMemString(std::u16string_view text);

}  // namespace sapi
