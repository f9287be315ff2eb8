/*
 * Keeps a per-thread count of apartment entries and implements the shared release step of
 * reference-counted objects.
 */
#include "platform/com/ComBase.h"

#include "platform/com/Unknown.h"

namespace {
thread_local int t_apartmentDepth = 0;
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
    // The result of the atomic decrement is kept, so only one thread can see zero and delete;
    // m_refs is not read again.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}
