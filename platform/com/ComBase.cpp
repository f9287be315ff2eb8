#include "platform/com/ComBase.h"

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
