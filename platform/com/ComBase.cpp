#include "platform/com/ComBase.h"

#include "platform/com/Unknown.h"

#include <cstdlib>

namespace {
thread_local int t_apartmentDepth = 0;
thread_local bool t_failNextAllocation = false;
}

void* CoTaskMemAlloc(size_t cb)
{
    if (t_failNextAllocation) {
        t_failNextAllocation = false;
        return nullptr;
    }
    return std::malloc(cb ? cb : 1);
}

void CoTaskMemFree(void* pv)
{
    std::free(pv);
}

void CoTaskMemFailNextAllocationForTesting()
{
    t_failNextAllocation = true;
}

HRESULT CoInitialize(void*)
{
    return t_apartmentDepth++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_apartmentDepth > 0)
        --t_apartmentDepth;
}

int CoInitializeDepth()
{
    return t_apartmentDepth;
}

ULONG RefCounted::ReleaseImpl()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}
