/*
 * Puts test doubles between a program and the speech service's COM objects. The CoCreateInstance
 * defined here asks MakeDouble first, which reads the SpeechDoubles registered in g_doubles, and
 * turns to the service when no double is planned. FakeCategory and FlakyVoice fail or answer as
 * their plans say and hand other calls to the real object they wrap. A FakeCategory refers to the
 * plans held by the SpeechDoubles, so it must not be used after that object is gone.
 */
#include "support/SpeechDoubles.h"

#include "platform/sapi/ClassFactory.h"
#include "platform/sapi/Tokens.h"
#include "platform/sapi/Voice.h"

#include <atomic>
#include <mutex>

namespace testsupport {

// The output is nulled before the planned failure is returned, so a caller never sees a stale
// pointer. On success it gets a copy of its own to free.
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
    // A planned failure comes before the lookup and so hides values that do exist. A name that is
    // not in the map gives SPERR_NOT_FOUND, and a null name is looked up as an empty one.
    if (FAILED(m_valueFailure))
        return m_valueFailure;
    const auto it = m_values.find(name ? std::u16string(name) : std::u16string());
    if (it == m_values.end())
        return SPERR_NOT_FOUND;
    *value = sapi::CoTaskMemString(it->second);
    return S_OK;
}

// Gives null when the object cannot be made or SetId refuses the id; FALSE asks SetId not to
// create a missing token.
CComPtr<ISpObjectToken> RealToken(const std::u16string& id)
{
    CComPtr<ISpObjectToken> token;
    sapi::CreateServiceObject(CLSID_SpObjectToken, IID_ISpObjectToken, reinterpret_cast<void**>(&token));
    if (token && FAILED(token->SetId(nullptr, id.c_str(), FALSE)))
        token.Release();
    return token;
}

// Reads the registry directly rather than through CoCreateInstance, so the doubles in place do not
// change the list.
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
        // With three tokens, a first call for two gives two and S_OK, and a second gives the one
        // left and S_FALSE. Each pointer handed out carries a reference that the caller releases.
        ULONG n = 0;
        while (n < celt && m_next < m_tokens.size()) {
            tokens[n] = m_tokens[m_next++];
            tokens[n++]->AddRef();
        }
        if (fetched)
            *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    // Counts all the tokens, not those Next has still to give.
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
        // Goes to the service directly: MakeDouble holds g_lock while it constructs this object,
        // and CoCreateInstance would try to lock it again on the same thread.
        sapi::CreateServiceObject(CLSID_SpObjectTokenCategory, IID_ISpObjectTokenCategory,
                                  reinterpret_cast<void**>(&m_real));
    }
    TEMBRIX_REFCOUNTED_UNKNOWN(ISpObjectTokenCategory, IUnknown)

    HRESULT SetId(LPCWSTR id, BOOL create) override
    {
        const auto it = m_plans.find(id);
        if (it != m_plans.end()) {
            // Points into the plans rather than copying, so EnumTokens and GetDefaultTokenId
            // follow changes made to the plan after SetId.
            m_plan = &it->second;
            if (FAILED(m_plan->setIdResult))
                return m_plan->setIdResult;
        }
        return m_real->SetId(id, create);
    }
    HRESULT EnumTokens(LPCWSTR required, LPCWSTR optional, IEnumSpObjectTokens** tokens) override
    {
        // Replaced tokens are given as planned, in their order; the required and optional
        // attributes do not filter them.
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

// The engine voice, with calls that fail as planned.
class FlakyVoice final : public engine::Voice {
public:
    FlakyVoice(std::shared_ptr<engine::Voice> real, const VoicePlan& plan) : m_real(std::move(real)), m_plan(plan) {}

    engine::Result<> Speak(std::u16string text, std::shared_ptr<engine::Output> output,
                           std::shared_ptr<engine::SpeechObserver> observer) override
    {
        // Calls count from 1, so a plan of 2 fails the second call alone and a plan of 0 fails
        // none. The failed call never reaches the real voice, which gets neither its output nor
        // its observer.
        if (++m_speakingCalls == m_plan.failSpeakingCall)
            return engine::Error{engine::Failure::Failed};
        return m_real->Speak(std::move(text), std::move(output), std::move(observer));
    }
    void Purge() override { m_real->Purge(); }
    engine::Result<> WaitUntilDone() override { return m_real->WaitUntilDone(); }
    std::optional<engine::Result<>> WaitUntilDone(std::chrono::milliseconds timeout) override
    {
        return m_real->WaitUntilDone(timeout);
    }
    void SetVoice(const engine::VoiceInfo& voice) override { m_real->SetVoice(voice); }
    engine::VoiceInfo CurrentVoice() const override { return m_real->CurrentVoice(); }
    void SetUserDictionary(std::shared_ptr<const reading::UserDictionary> words) override
    {
        m_real->SetUserDictionary(std::move(words));
    }
    void SetRate(int rate) override { m_real->SetRate(rate); }
    int Rate() const override { return m_real->Rate(); }
    engine::Result<> SetVolume(unsigned volume) override
    {
        // The planned HRESULT only decides that the call fails: the caller gets Failure::Failed,
        // and the real voice keeps its volume.
        if (FAILED(m_plan.setVolumeResult))
            return engine::Error{engine::Failure::Failed};
        return m_real->SetVolume(volume);
    }
    unsigned Volume() const override { return m_real->Volume(); }

private:
    const std::shared_ptr<engine::Voice> m_real;
    // A copy, unlike FakeCategory's reference, so a voice may outlive the SpeechDoubles that
    // planned it.
    const VoicePlan m_plan;
    std::atomic<int> m_speakingCalls{0};
};

// Guards g_doubles, and is held for as long as MakeDouble reads the plans.
std::mutex g_lock;
SpeechDoubles* g_doubles = nullptr;  // the doubles in place, if any

// Makes the object `clsid` names as the doubles in place plan it; false when
// the real service's object is wanted.
bool MakeDouble(REFCLSID clsid, REFIID iid, void** ppv, HRESULT& result)
{
    std::lock_guard lock(g_lock);
    if (!g_doubles)
        return false;
    if (clsid == CLSID_SpObjectTokenCategory && !g_doubles->categories.empty()) {
        auto* category = new FakeCategory(g_doubles->categories);
        result = category->QueryInterface(iid, ppv);
        // QueryInterface has taken the caller's reference, so the one from creation is dropped; if
        // it failed, this destroys the object.
        category->Release();
        return true;
    }
    if (clsid == CLSID_SpVoice && g_doubles->replaceVoice) {
        engine::Result<std::shared_ptr<engine::Voice>> real = engine::CreateVoice();
        // True is returned even though nothing was made: `result` carries the failure, and the
        // service must not be tried instead.
        if (!real.Ok()) {
            result = E_FAIL;
            return true;
        }
        sapi::SpVoice* voice = nullptr;
        result = sapi::SpVoice::Create(std::make_shared<FlakyVoice>(std::move(real).Value(), g_doubles->voice), &voice);
        if (SUCCEEDED(result)) {
            result = voice->QueryInterface(iid, ppv);
            voice->Release();
        }
        return true;
    }
    return false;
}

}  // namespace

// Only one can be in place: a second replaces the first, and the end of either leaves none.
SpeechDoubles::SpeechDoubles()
{
    std::lock_guard lock(g_lock);
    g_doubles = this;
}

SpeechDoubles::~SpeechDoubles()
{
    // Waits for a MakeDouble under way on another thread, which may still be reading this object's
    // plans.
    std::lock_guard lock(g_lock);
    g_doubles = nullptr;
}

}  // namespace testsupport

// The program's CoCreateInstance: the doubles in place first, then the service.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    HRESULT result = S_OK;
    // True means that the double settled the call, and `result` may then be a failure.
    if (testsupport::MakeDouble(rclsid, riid, ppv, result))
        return result;
    return sapi::CreateServiceObject(rclsid, riid, ppv);
}
