#pragma once

#include <string_view>

namespace sw::discord {

// Which threads an export adds beside the chosen channels: none, the active ones, or active and
// archived ones.
enum class ThreadInclusion { None, Active, All };

constexpr std::string_view threadInclusionName(ThreadInclusion mode) {
    switch (mode) {
        case ThreadInclusion::Active:
            return "Active";
        case ThreadInclusion::All:
            return "All";
        case ThreadInclusion::None:
            break;
    }
    return "None";
}

}  // namespace sw::discord
