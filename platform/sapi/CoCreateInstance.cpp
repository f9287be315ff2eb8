// CoCreateInstance, alone in its file: the classes it creates are the speech
// service's. (A test program that puts doubles in place of the service's
// objects links a CoCreateInstance of its own instead of this file.)

#include "platform/sapi/ClassFactory.h"

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    return sapi::CreateServiceObject(rclsid, riid, ppv);
}
