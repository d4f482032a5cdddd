#pragma once

#include <string_view>

namespace sw::discord {

// How closely the client follows Discord's advisory rate-limit headers. The settings view shows
// these as "Standard", "Relaxed" and "Aggressive".
enum class RateLimitPreference { Optimal, Burst, Disabled };

constexpr std::string_view preferenceName(RateLimitPreference preference) {
    switch (preference) {
        case RateLimitPreference::Burst:
            return "Burst";
        case RateLimitPreference::Disabled:
            return "Disabled";
        case RateLimitPreference::Optimal:
            break;
    }
    return "Optimal";
}

}  // namespace sw::discord
