#pragma once

#include <optional>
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

// Reads a stored preference name ("Optimal", "Burst", "Disabled"); anything else is not one.
constexpr std::optional<RateLimitPreference> parsePreference(std::string_view name) {
    for (auto preference :
         {RateLimitPreference::Optimal, RateLimitPreference::Burst, RateLimitPreference::Disabled}) {
        if (preferenceName(preference) == name) {
            return preference;
        }
    }
    return std::nullopt;
}

}  // namespace sw::discord
