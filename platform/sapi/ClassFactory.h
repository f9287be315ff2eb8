#pragma once
// Creation of the speech service's objects: the classes of this process are
// the speech service's, and CoCreateInstance (CoCreateInstance.cpp) makes them
// here.

#include "platform/sapi/Sapi.h"

namespace sapi {

// Creates one of the service's own objects and asks it for `riid`.
HRESULT CreateServiceObject(REFCLSID rclsid, REFIID riid, void** ppv);

}  // namespace sapi
