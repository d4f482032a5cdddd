#pragma once

#include <string>
#include <string_view>

#include "engine/discord/DiscordError.h"

namespace sw::discord {

// The product's texts for failed Discord reads, in one table: what the sign-in, catalogue and
// lookup screens say, and what an export job says.

// Which read of an export job failed: the channel itself, or a page of its messages.
enum class JobRead { Channel, MessagePage };

// The screens' text of a failure; `detail` as DiscordError keeps it.
std::string describeError(DiscordErrorKind kind, int status, std::string_view detail);

// The export job's text of a failure.
std::string describeJobError(const DiscordError& error, JobRead read);

// The export job's fixed texts of failed reads.
inline constexpr std::string_view JOB_TOKEN_ERROR = "Authentication token is invalid.";
inline constexpr std::string_view JOB_NOT_FOUND_ERROR = "A channel with the provided ID was not found.";
inline constexpr std::string_view JOB_CHANNEL_ERROR = "Failed to fetch channel info";
inline constexpr std::string_view JOB_API_ERROR = "Discord API error: ";
inline constexpr std::string_view JOB_UNREADABLE_ANSWER = "Discord API error: the answer could not be read";

}  // namespace sw::discord
