#pragma once

#include <cstdint>

namespace sw::render {

// A set of byte values, such as those a match can start with.
struct ByteSet {
    std::uint64_t words[4] = {0, 0, 0, 0};

    void set(unsigned char byte) { words[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    bool contains(unsigned char byte) const { return (words[byte >> 6] >> (byte & 63)) & 1; }
};

}  // namespace sw::render
