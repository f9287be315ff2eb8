#pragma once
// How much memory the system can give programs now without swapping, as the
// kernel estimates it (MemAvailable of /proc/meminfo).

#include <cstdint>

// Bytes; 0 when the system does not say.
std::uint64_t AvailableMemoryBytes();
