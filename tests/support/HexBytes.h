// Bytes as lower-case hex digits, for comparisons whose failure shows where
// two byte runs differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kxtest
{

inline std::string HexBytes(const uint8_t* p, size_t n)
{
    std::string text;
    char digits[3];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02x", p[i]);
        text += digits;
    }
    return text;
}

} // namespace kxtest
