#pragma once
// Status codes and apartment start-up in the COM style. There is no COM runtime
// on this platform: the status values are what the program tests, and the
// apartment calls only keep count so that each thread pairs them as on Windows.

#include "platform/base/WinTypes.h"

using HRESULT = std::int32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

// Enters the calling thread into the apartment: S_OK the first time, S_FALSE
// when the thread is already in it. Every successful call is paired with one
// CoUninitialize on the same thread.
HRESULT CoInitialize(void* reserved = nullptr);
void CoUninitialize();

// How many CoInitialize calls the calling thread has not yet paired.
int CoInitializeDepth();
