#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::discord {

// Discord ids count milliseconds since this instant (2015-01-01T00:00:00Z) in their top 42 bits.
inline constexpr std::uint64_t DISCORD_EPOCH = 1420070400000ULL;

// Whether `text` is a Discord id: one to twenty decimal digits whose value fits in 64 bits. Only
// such texts are put into request paths. model::snowflakeValue reads its value.
bool isDiscordId(std::string_view text);

// The smallest id at a local time bound "YYYY/MM/DD HH:MM:SS" ("-" and a "T" are accepted as
// separators too), as decimal text. An invalid date gives "0", and so does any moment before
// Discord's epoch: no message is older.
std::string dateToSnowflake(std::string_view localDateTime);

// Milliseconds since 1970 at which the id was made; 0 for text that is not a decimal id.
std::int64_t snowflakeToMs(std::string_view snowflake);

// The id's moment in local time, such as "2024-03-05T14:07:09.1230000+01:00"; empty for text
// that is not a decimal id.
std::string snowflakeToIso8601(std::string_view snowflake);

}  // namespace sw::discord
