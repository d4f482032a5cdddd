#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sw::model {

// Snowflakes travel as decimal text and stay text in the records; these read them as the
// unsigned 64-bit numbers they are wherever order matters (never through a double).

// The value of a snowflake: one to twenty decimal digits that fit in 64 bits, else nothing.
std::optional<std::uint64_t> snowflakeValue(std::string_view id);

// Orders two snowflakes by value: negative, zero or positive. A text that is not a snowflake
// sorts before every snowflake; two such texts compare as equal.
int compareSnowflakes(std::string_view a, std::string_view b);

}  // namespace sw::model
