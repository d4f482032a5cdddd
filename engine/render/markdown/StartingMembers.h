#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/markdown/ByteSet.h"

namespace sw::render {

// Which members of an aggregate (one bit each, in the order listed) can start a match with each
// byte value. A walk asks only the members that can start somewhere in its text, and finding
// them takes one table look-up per byte.
class StartingMembers {
  public:
    static constexpr std::size_t MAX_MEMBERS = 64;

    // `memberFirstBytes[i]` holds member i's first bytes, or null when it may start anywhere. More
    // than MAX_MEMBERS members is a programming error and throws std::logic_error.
    explicit StartingMembers(const std::vector<const ByteSet*>& memberFirstBytes);

    // The members that can start a match at some byte of `text`.
    std::uint64_t in(std::string_view text) const {
        std::uint64_t members = anywhere_;
        for (char c : text) {
            members |= byByte_[static_cast<unsigned char>(c)];
        }
        return members;
    }

  private:
    std::uint64_t anywhere_ = 0;
    std::array<std::uint64_t, 256> byByte_{};
};

}  // namespace sw::render
