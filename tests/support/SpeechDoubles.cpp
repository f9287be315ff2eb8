#include "support/SpeechDoubles.h"

#include "platform/sapi/Tokens.h"

namespace testsupport {

HRESULT FakeToken::GetId(LPWSTR* id)
{
    *id = nullptr;
    if (FAILED(m_idResult))
        return m_idResult;
    *id = sapi::CoTaskMemString(m_id);
    return S_OK;
}

HRESULT FakeToken::GetStringValue(LPCWSTR name, LPWSTR* value)
{
    *value = nullptr;
    if (FAILED(m_valueFailure))
        return m_valueFailure;
    const auto it = m_values.find(name ? std::u16string(name) : std::u16string());
    if (it == m_values.end())
        return SPERR_NOT_FOUND;
    *value = sapi::CoTaskMemString(it->second);
    return S_OK;
}

CComPtr<ISpObjectToken> RealToken(const std::u16string& id)
{
    CComPtr<ISpObjectToken> token;
    sapi::CreateServiceObject(CLSID_SpObjectToken, IID_ISpObjectToken, reinterpret_cast<void**>(&token));
    if (token && FAILED(token->SetId(nullptr, id.c_str(), FALSE)))
        token.Release();
    return token;
}

std::vector<std::u16string> RealVoiceIds()
{
    std::vector<std::u16string> ids;
    for (const auto& voice : sapi::TokenRegistry::Instance().Voices())
        ids.push_back(voice->id);
    return ids;
}

namespace {

class FakeEnum final : public IEnumSpObjectTokens, public RefCounted {
public:
    explicit FakeEnum(std::vector<CComPtr<ISpObjectToken>> tokens) : m_tokens(std::move(tokens)) {}
    TEMBRIX_REFCOUNTED_UNKNOWN(IEnumSpObjectTokens, IUnknown)

    HRESULT Next(ULONG celt, ISpObjectToken** tokens, ULONG* fetched) override
    {
        ULONG n = 0;
        while (n < celt && m_next < m_tokens.size()) {
            tokens[n] = m_tokens[m_next++];
            tokens[n++]->AddRef();
        }
        if (fetched)
            *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT GetCount(ULONG* count) override
    {
        *count = static_cast<ULONG>(m_tokens.size());
        return S_OK;
    }

private:
    std::vector<CComPtr<ISpObjectToken>> m_tokens;
    size_t m_next = 0;
};

class FakeCategory final : public ISpObjectTokenCategory, public RefCounted {
public:
    explicit FakeCategory(const std::map<std::u16string, CategoryPlan>& plans) : m_plans(plans)
    {
        sapi::CreateServiceObject(CLSID_SpObjectTokenCategory, IID_ISpObjectTokenCategory,
                                  reinterpret_cast<void**>(&m_real));
    }
    TEMBRIX_REFCOUNTED_UNKNOWN(ISpObjectTokenCategory, IUnknown)

    HRESULT SetId(LPCWSTR id, BOOL create) override
    {
        const auto it = m_plans.find(id);
        if (it != m_plans.end()) {
            m_plan = &it->second;
            if (FAILED(m_plan->setIdResult))
                return m_plan->setIdResult;
        }
        return m_real->SetId(id, create);
    }
    HRESULT EnumTokens(LPCWSTR required, LPCWSTR optional, IEnumSpObjectTokens** tokens) override
    {
        if (m_plan && m_plan->replaceTokens) {
            *tokens = new FakeEnum(m_plan->tokens);
            return S_OK;
        }
        return m_real->EnumTokens(required, optional, tokens);
    }
    HRESULT GetDefaultTokenId(LPWSTR* id) override
    {
        if (m_plan && FAILED(m_plan->defaultTokenResult)) {
            *id = nullptr;
            return m_plan->defaultTokenResult;
        }
        return m_real->GetDefaultTokenId(id);
    }

private:
    const std::map<std::u16string, CategoryPlan>& m_plans;
    const CategoryPlan* m_plan = nullptr;
    CComPtr<ISpObjectTokenCategory> m_real;
};

// The real voice, with settings that fail as planned.
class FlakyVoice final : public ISpVoice, public RefCounted {
public:
    FlakyVoice(CComPtr<ISpVoice> real, const VoicePlan& plan) : m_real(std::move(real)), m_plan(plan) {}
    TEMBRIX_REFCOUNTED_UNKNOWN(ISpVoice, IUnknown)

    HRESULT SetOutput(IUnknown* o, BOOL a) override { return m_real->SetOutput(o, a); }
    HRESULT GetOutputStream(ISpStreamFormat** s) override { return m_real->GetOutputStream(s); }
    HRESULT SetVoice(ISpObjectToken* t) override { return m_real->SetVoice(t); }
    HRESULT GetVoice(ISpObjectToken** t) override { return m_real->GetVoice(t); }
    HRESULT Speak(LPCWSTR p, DWORD f, ULONG* n) override
    {
        if (p && ++m_speakingCalls == m_plan.failSpeakingCall)
            return E_FAIL;
        return m_real->Speak(p, f, n);
    }
    HRESULT Pause() override { return m_real->Pause(); }
    HRESULT Resume() override { return m_real->Resume(); }
    HRESULT WaitUntilDone(ULONG ms) override { return m_real->WaitUntilDone(ms); }
    HRESULT SetInterest(ULONGLONG a, ULONGLONG b) override { return m_real->SetInterest(a, b); }
    HRESULT SetRate(LONG r) override { return FAILED(m_plan.setRateResult) ? m_plan.setRateResult : m_real->SetRate(r); }
    HRESULT GetRate(LONG* r) override { return m_real->GetRate(r); }
    HRESULT SetVolume(USHORT v) override
    {
        return FAILED(m_plan.setVolumeResult) ? m_plan.setVolumeResult : m_real->SetVolume(v);
    }
    HRESULT GetVolume(USHORT* v) override { return m_real->GetVolume(v); }
    HRESULT GetStatus(SPVOICESTATUS* s, LPWSTR* b) override { return m_real->GetStatus(s, b); }

private:
    CComPtr<ISpVoice> m_real;
    VoicePlan m_plan;
    int m_speakingCalls = 0;
};

}  // namespace

SpeechDoubles::SpeechDoubles()
{
    sapi::SetClassFactoryHookForTesting([this](REFCLSID clsid, REFIID iid, void** ppv, HRESULT& result) {
        if (clsid == CLSID_SpObjectTokenCategory && !categories.empty()) {
            auto* category = new FakeCategory(categories);
            result = category->QueryInterface(iid, ppv);
            category->Release();
            return true;
        }
        if (clsid == CLSID_SpVoice && replaceVoice) {
            CComPtr<ISpVoice> real;
            result = sapi::CreateServiceObject(CLSID_SpVoice, IID_ISpVoice, reinterpret_cast<void**>(&real));
            if (FAILED(result))
                return true;
            auto* voice = new FlakyVoice(real, this->voice);
            result = voice->QueryInterface(iid, ppv);
            voice->Release();
            return true;
        }
        return false;
    });
}

SpeechDoubles::~SpeechDoubles()
{
    sapi::SetClassFactoryHookForTesting(nullptr);
}

}  // namespace testsupport
