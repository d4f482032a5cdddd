#pragma once

#include <cstdint>
#include <string_view>

namespace sw::render {

// A set of byte values, used to skip matchers that cannot start anywhere in a text.
struct ByteSet {
    std::uint64_t words[4] = {0, 0, 0, 0};

    void set(unsigned char byte) { words[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    bool contains(unsigned char byte) const { return (words[byte >> 6] >> (byte & 63)) & 1; }
    bool intersects(const ByteSet& other) const {
        return ((words[0] & other.words[0]) | (words[1] & other.words[1]) | (words[2] & other.words[2]) |
                (words[3] & other.words[3])) != 0;
    }

    // The bytes of `text`. Any byte above ASCII counts as all of them: the callers only ask
    // about the lead bytes of multi-byte characters, and this keeps the loop branch-free.
    static ByteSet of(std::string_view text) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::uint64_t beyondAscii = 0;
        for (char c : text) {
            auto byte = static_cast<unsigned char>(c);
            std::uint64_t bit = std::uint64_t{1} << (byte & 63);
            low |= byte < 64 ? bit : 0;
            high |= (byte >= 64 && byte < 128) ? bit : 0;
            beyondAscii |= byte >> 7;
        }
        std::uint64_t all = beyondAscii != 0 ? ~std::uint64_t{0} : 0;
        return ByteSet{{low, high, all, all}};
    }
};

}  // namespace sw::render
