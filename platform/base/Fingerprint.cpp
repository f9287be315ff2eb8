/*
 * Folds bytes one at a time into a running hash, so splitting the input across several calls gives
 * the same result as one call.
 */
#include "platform/base/Fingerprint.h"

#include <cstdio>

void Fingerprint::Add(const void* data, std::size_t bytes)
{
    for (const unsigned char c : std::string_view(static_cast<const char*>(data), bytes)) {
        m_hash ^= c;
        m_hash *= 1099511628211ull;
    }
}

std::string Fingerprint::Text() const
{
    return FingerprintText(m_hash);
}

std::uint64_t FingerprintOf(std::string_view bytes)
{
    Fingerprint fingerprint;
    fingerprint.Add(bytes.data(), bytes.size());
    return fingerprint.Value();
}

std::string FingerprintText(std::uint64_t fingerprint)
{
    // Sixteen digits and the terminator fit; 255 becomes 00000000000000ff.
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
    return text;
}
