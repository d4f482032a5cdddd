#pragma once

#include <string>
#include <string_view>

namespace sw::render {

// "2024-01-02T03:04:05.12Z" (milliseconds without trailing zeros, none when 0), or in local time
// the same fields followed by "+HH:MM" / "-HH:MM". Empty or unreadable values come back unchanged.
std::string formatIsoWithOffsetAndForceMs(std::string_view value, bool useUtc = true);

// "2024-01-02T03:04:05.1230000Z" with seven fraction digits, or local fields with "+HH:MM".
// Empty or unreadable values come back unchanged.
std::string formatRoundTripDate(std::string_view value, bool useUtc = true);

}  // namespace sw::render
