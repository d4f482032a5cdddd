/*
 * Reads decimal snowflake text as unsigned 64-bit values and orders two of them numerically.
 */
#include "engine/model/Snowflake.h"

#include <charconv>

namespace sw::model {

std::optional<std::uint64_t> snowflakeValue(std::string_view id) {
    // 2^64−1 has twenty digits, so longer text can never fit and is refused before parsing.
    if (id.empty() || id.size() > 20) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
    if (ec != std::errc() || end != id.data() + id.size()) {
        return std::nullopt;  // not all digits (a sign is refused by from_chars), or too large
    }
    return value;
}

int compareSnowflakes(std::string_view a, std::string_view b) {
    std::optional<std::uint64_t> x = snowflakeValue(a);
    std::optional<std::uint64_t> y = snowflakeValue(b);
    if (!x || !y) {
        // Example: a valid, b not gives 1 − 0 = 1, so b sorts first; neither valid gives 0.
        return (x ? 1 : 0) - (y ? 1 : 0);
    }
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

}  // namespace sw::model
