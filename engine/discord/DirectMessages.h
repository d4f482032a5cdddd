#pragma once

#include <string>
#include <string_view>

#include "engine/model/Channel.h"

namespace sw::discord {

// Direct messages belong to this pseudo-guild; everything tells them from guild channels by
// its id.
inline constexpr std::string_view DM_GUILD_ID = "0";
inline constexpr std::string_view DM_GUILD_NAME = "Direct Messages";

// The name a channel shows: its own when it has one, else (a direct message) its recipients'
// display names sorted by id, else its id.
std::string channelDisplayName(const model::Channel& channel);

}  // namespace sw::discord
