#pragma once
// A fingerprint of bytes: 64-bit FNV-1a, the same on every machine and every
// run, to tell whether a text or a file is the one a conversion was made from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Fingerprint {
public:
    // Adds bytes to what the fingerprint describes, as if they followed
    // those added before.
    void Add(const void* data, std::size_t bytes);
    std::uint64_t Value() const { return m_hash; }
    std::string Text() const;

private:
    std::uint64_t m_hash = 14695981039346656037ull;
};

// The fingerprint of `bytes`.
std::uint64_t FingerprintOf(std::string_view bytes);

// A fingerprint as it is written down: 16 lowercase hexadecimal digits.
std::string FingerprintText(std::uint64_t fingerprint);
