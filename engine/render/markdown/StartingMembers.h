#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/markdown/ByteSet.h"

namespace sw::render {

// Which members of an aggregate (one bit each, in the order listed) can match somewhere in a
// text: those that can start with one of its bytes and whose required bytes it holds. A walk asks
// only those members, and finding them takes two table look-ups per byte.
class StartingMembers {
  public:
    static constexpr std::size_t MAX_MEMBERS = 64;

    struct Member {
        const ByteSet* firstBytes = nullptr;     // null: may start anywhere
        const ByteSet* requiredBytes = nullptr;  // null: nothing known to be required
    };

    // More than MAX_MEMBERS members is a programming error and throws std::logic_error.
    explicit StartingMembers(const std::vector<Member>& members);

    // The members that can match somewhere in `text`.
    std::uint64_t in(std::string_view text) const {
        std::uint64_t starting = startAnywhere_;
        std::uint64_t satisfied = requireNothing_;
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            starting |= startingWith_[byte];
            satisfied |= satisfiedBy_[byte];
        }
        return starting & satisfied;
    }

  private:
    std::uint64_t startAnywhere_ = 0;
    std::uint64_t requireNothing_ = 0;
    std::array<std::uint64_t, 256> startingWith_{};
    std::array<std::uint64_t, 256> satisfiedBy_{};
};

}  // namespace sw::render
