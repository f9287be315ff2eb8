#pragma once
// Doubles of the speech service's objects, for faults the real service does
// not produce on demand: a category that fails or lists chosen tokens, a
// token that cannot be described, a voice that fails to take a text or a
// setting. While a SpeechDoubles exists, CoCreateInstance makes them in place
// of the real objects; everything not planned is the real service.
//
// The test program must have support/SpeechDoubles.cpp among its own
// sources: its CoCreateInstance then comes before the platform library's.

#include "platform/sapi/Sapi.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

class FakeToken final : public ISpObjectToken, public RefCounted {
public:
    FakeToken(HRESULT idResult, std::u16string id, std::map<std::u16string, std::u16string> values, HRESULT valueFailure = S_OK)
        : m_idResult(idResult), m_id(std::move(id)), m_values(std::move(values)), m_valueFailure(valueFailure)
    {
    }
    TEMBRIX_REFCOUNTED_UNKNOWN(ISpObjectToken, IUnknown)

    HRESULT SetId(LPCWSTR, LPCWSTR, BOOL) override { return S_OK; }
    HRESULT GetId(LPWSTR* id) override;
    HRESULT GetStringValue(LPCWSTR name, LPWSTR* value) override;
    HRESULT CreateInstance(IUnknown*, DWORD, REFIID, void**) override { return E_NOTIMPL; }

private:
    HRESULT m_idResult;
    std::u16string m_id;
    std::map<std::u16string, std::u16string> m_values;
    HRESULT m_valueFailure;
};

// A real token of the service, by id.
CComPtr<ISpObjectToken> RealToken(const std::u16string& id);
// The ids of the real voices, in enumeration order.
std::vector<std::u16string> RealVoiceIds();

struct CategoryPlan {
    HRESULT setIdResult = S_OK;          // a failure makes SetId fail
    bool replaceTokens = false;          // list `tokens` instead of the real ones
    std::vector<CComPtr<ISpObjectToken>> tokens;
    HRESULT defaultTokenResult = S_OK;   // a failure makes GetDefaultTokenId fail
};

// The service's voice around a real engine voice whose calls fail as planned.
struct VoicePlan {
    HRESULT setVolumeResult = S_OK;  // a failure makes SetVolume fail
    int failSpeakingCall = 0;        // the n-th text given to the voice is refused (0: none)
};

class SpeechDoubles {
public:
    SpeechDoubles();
    ~SpeechDoubles();

    std::map<std::u16string, CategoryPlan> categories;  // by category id
    bool replaceVoice = false;
    VoicePlan voice;
};

}  // namespace testsupport
