#pragma once
// Reference-counted objects reached through interfaces, the owning pointer
// that holds one reference, object creation and task memory.
//
// Every interface derives from IUnknown and names its own IID (kIID). A
// pointer obtained from a call holds one reference, which its holder releases
// once; CComPtr does that on its own.

#include "platform/com/ComBase.h"
#include "platform/com/Guid.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>

struct IUnknown {
    static constexpr IID kIID = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::kIID;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);

// Task memory: strings and records handed from one party to another; the
// receiver frees them with CoTaskMemFree. CoTaskMemAlloc returns null when
// memory runs out.
void* CoTaskMemAlloc(size_t cb);
void CoTaskMemFree(void* pv);

// Creates an object of a registered class and asks it for an interface. The
// classes are those of the speech service; aggregation is not supported.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

// The owning pointer: one reference, released when the pointer is reset or destroyed.
template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(std::nullptr_t) {}
    CComPtr(T* p) : p(p) { if (p) p->AddRef(); }  // NOLINT: as pointers are assigned in COM code
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* other)
    {
        if (other)
            other->AddRef();
        Release();
        p = other;
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        if (this != std::addressof(other)) {
            Release();
            p = std::exchange(other.p, nullptr);
        }
        return *this;
    }

    void Release()
    {
        if (T* old = std::exchange(p, nullptr))
            old->Release();
    }
    // Takes over a reference the caller already owns.
    void Attach(T* other)
    {
        Release();
        p = other;
    }
    T* Detach() { return std::exchange(p, nullptr); }

    T* operator->() const { return p; }
    operator T*() const { return p; }  // NOLINT
    // The address to receive a new reference; the pointer must be empty.
    T** operator&() { return &p; }

    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        return ::CoCreateInstance(clsid, outer, context, T::kIID, reinterpret_cast<void**>(&p));
    }
    template <class Q>
    HRESULT QueryInterface(Q** out) const
    {
        return p ? p->QueryInterface(Q::kIID, reinterpret_cast<void**>(out)) : E_POINTER;
    }

    T* p = nullptr;
};

// Implementation help: an atomic reference count and QueryInterface over a
// list of interfaces the object offers.
class RefCounted {
public:
    virtual ~RefCounted() = default;

protected:
    ULONG AddRefImpl() { return ++m_refs; }
    // Deletes the object when the last reference goes.
    ULONG ReleaseImpl();

private:
    std::atomic<ULONG> m_refs{1};
};

template <class... Interfaces, class Object>
HRESULT QueryInterfaceAmong(Object* self, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    const bool found = ((riid == Interfaces::kIID ? (*ppv = static_cast<Interfaces*>(self), true) : false) || ...);
    if (!found)
        return E_NOINTERFACE;
    self->AddRef();
    return S_OK;
}

// The standard IUnknown methods for a class derived from RefCounted; the
// object starts with one reference, which the creator owns.
#define TEMBRIX_REFCOUNTED_UNKNOWN(...)                                                 \
    ULONG AddRef() override { return AddRefImpl(); }                                    \
    ULONG Release() override { return ReleaseImpl(); }                                  \
    HRESULT QueryInterface(REFIID riid, void** ppv) override                            \
    {                                                                                   \
        return QueryInterfaceAmong<__VA_ARGS__>(this, riid, ppv);                       \
    }
