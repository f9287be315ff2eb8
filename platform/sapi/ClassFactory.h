#pragma once
// Creation of the speech service's objects, and the seam through which tests
// put doubles in their place for faults the real service cannot produce on
// demand.

#include "platform/sapi/Sapi.h"

#include <functional>

namespace sapi {

// Creates one of the service's own objects, as CoCreateInstance does when no
// test hook takes the call.
HRESULT CreateServiceObject(REFCLSID rclsid, REFIID riid, void** ppv);

// A hook sees every CoCreateInstance first; it returns true when it has made
// the object itself (or decided the call's failure), with the status in result.
using ClassFactoryHook = std::function<bool(REFCLSID rclsid, REFIID riid, void** ppv, HRESULT& result)>;
void SetClassFactoryHookForTesting(ClassFactoryHook hook);

}  // namespace sapi
