#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::fake {

// Milliseconds since the Unix epoch at which Discord's ids start counting.
inline constexpr std::int64_t DISCORD_EPOCH_MS = 1420070400000;

// An id whose time part is `unixMs`; `low` fills the 22 bits of worker, process and increment.
std::uint64_t snowflakeAt(std::int64_t unixMs, std::uint32_t low = 0);
std::int64_t snowflakeUnixMs(std::uint64_t id);

// A decimal id as Discord sends it; nothing for empty text, signs, letters or overflow.
std::optional<std::uint64_t> parseSnowflake(std::string_view text);

// "2024-01-02T03:04:05.123000+00:00", the form of Discord's message timestamps.
std::string discordTimestamp(std::int64_t unixMs);
// Reads ISO 8601 date-times with an optional fraction and a "Z" or "+HH:MM" offset.
std::optional<std::int64_t> parseIsoTimestamp(std::string_view text);

}  // namespace sw::fake
