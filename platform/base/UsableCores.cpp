/*
 * Counts the cores in the calling thread's affinity mask.
 */
#include "platform/base/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    // hardware_concurrency may return 0 when it cannot tell.
    return std::max(1u, std::thread::hardware_concurrency());
}
