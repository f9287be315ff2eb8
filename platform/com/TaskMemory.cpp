// Task memory, alone in its file: the strings and records one party hands
// another. (A test program that makes allocations fail links task memory of
// its own instead of this file.)

#include "platform/com/Unknown.h"

#include <cstdlib>

void* CoTaskMemAlloc(size_t cb)
{
    return std::malloc(cb ? cb : 1);
}

void CoTaskMemFree(void* pv)
{
    std::free(pv);
}
