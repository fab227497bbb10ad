#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace dawgkyv {

// Sizes grow by sums and products of what a file declares or holds; on a system with
// a 32-bit size_t a large list would wrap to a tiny buffer. These throw
// std::length_error instead, which the loader reports as a list too large.
inline std::size_t checkedAdd(std::size_t a, std::size_t b)
{
    if (b > std::numeric_limits<std::size_t>::max() - a)
        throw std::length_error("size overflow");
    return a + b;
}

inline std::size_t checkedMul(std::size_t a, std::size_t b)
{
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a)
        throw std::length_error("size overflow");
    return a * b;
}

// The word scan and the hashes read eight bytes at a time as one number whose first
// byte is the lowest, whatever the machine's byte order.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "mixed-endian machines are not supported");

inline std::uint64_t byteSwap64(std::uint64_t v)
{
    v = (v & 0x00FF00FF00FF00FFull) << 8 | (v >> 8 & 0x00FF00FF00FF00FFull);
    v = (v & 0x0000FFFF0000FFFFull) << 16 | (v >> 16 & 0x0000FFFF0000FFFFull);
    return v << 32 | v >> 32;
}

// `n` bytes (at most 8) from `p`, the first in the lowest position, zeros above.
inline std::uint64_t loadLittle64(const char *p, std::size_t n)
{
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, n);
    } else {
        unsigned char b[8] = {};
        std::memcpy(b, p, n);
        std::memcpy(&v, b, 8);
        v = byteSwap64(v);
    }
    return v;
}

} // namespace dawgkyv
