#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace sw::text {

// Tests on eight bytes of text at once, for scanners that skip long runs of ordinary bytes.

inline constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
inline constexpr std::uint64_t TOP_BITS = 0x8080808080808080ULL;

// The eight bytes of `text` from `at` (which must leave eight bytes), in memory order.
inline std::uint64_t wordAt(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
}

// True when some byte of `word` is zero.
inline bool hasZeroByte(std::uint64_t word) {
    return ((word - EVERY_BYTE) & ~word & TOP_BITS) != 0;
}

// True when some byte of `word` equals `byte`.
inline bool hasByte(std::uint64_t word, unsigned char byte) {
    return hasZeroByte(word ^ (EVERY_BYTE * byte));
}

// True when some byte of `word` is below `bound` (at most 0x80); exact only when every byte of
// `word` is below 0x80.
inline bool hasAsciiByteBelow(std::uint64_t word, unsigned char bound) {
    return ((word - EVERY_BYTE * bound) & ~word & TOP_BITS) != 0;
}

}  // namespace sw::text
