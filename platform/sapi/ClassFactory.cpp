/*
 * Makes the speech service object that a class ID names and hands it out through the interface
 * asked for. Every branch leaves one owned reference in a common pointer, so the interface query
 * and the release are written once for all classes.
 */
#include "platform/sapi/ClassFactory.h"

#include "platform/sapi/AudioOutput.h"
#include "platform/sapi/FileStream.h"
#include "platform/sapi/Tokens.h"
#include "platform/sapi/Voice.h"

namespace sapi {

HRESULT CreateServiceObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IUnknown* object = nullptr;
    if (rclsid == CLSID_SpVoice) {
        SpVoice* voice = nullptr;
        if (HRESULT hr = SpVoice::Create(&voice); FAILED(hr))
            return hr;
        object = static_cast<ISpVoice*>(voice);
    } else if (rclsid == CLSID_SpStream) {
        object = static_cast<ISpStream*>(new SpStream);
    } else if (rclsid == CLSID_SpObjectTokenCategory) {
        object = static_cast<ISpObjectTokenCategory*>(new SpObjectTokenCategory);
    } else if (rclsid == CLSID_SpObjectToken) {
        object = static_cast<ISpObjectToken*>(new SpObjectToken);
    } else if (rclsid == CLSID_SpAudioOut) {
        object = static_cast<ISpAudio*>(new SpAudioOut);
    } else {
        return REGDB_E_CLASSNOTREG;
    }
    const HRESULT hr = object->QueryInterface(riid, ppv);
    // Drops the creator's reference. A new SpStream goes from 1 to 2 when the query succeeds and
    // back to 1 here; when the query fails it goes from 1 to 0 and is deleted.
    object->Release();
    return hr;
}

}  // namespace sapi
