// CoTaskMemAlloc and CoTaskMemFree for test programs: as the platform's, but
// the next allocation can be made to fail. Linked as a source of the test
// program, these come before the platform library's own, whose file then is
// never linked.

#include "support/TaskMemoryFaults.h"

#include "platform/com/Unknown.h"

#include <cstdlib>

namespace {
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
