/*
 * Finds one line of the kernel's memory report and converts its kibibytes to bytes.
 */
#include "platform/base/AvailableMemory.h"

#include <fstream>
#include <sstream>
#include <string>

std::uint64_t AvailableMemoryBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        if (line.rfind("MemAvailable:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(13));
        std::uint64_t kibibytes = 0;
        if (fields >> kibibytes)
            return kibibytes * 1024;
    }
    // An unopenable file ends here too: its first getline fails.
    return 0;
}
