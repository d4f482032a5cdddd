#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/discord/ChannelRecord.h"

namespace sw::discord {

// Reading fields of Discord's JSON objects defensively: a field that is missing, null or of
// another type reads as absent, so a malformed object is skipped rather than trusted.

std::optional<std::string> textField(const boost::json::object& object, std::string_view key);
// A text field that holds a Discord id (decimal digits); anything else reads as absent.
std::optional<std::string> idField(const boost::json::object& object, std::string_view key);
std::optional<int> intField(const boost::json::object& object, std::string_view key);
std::optional<bool> boolField(const boost::json::object& object, std::string_view key);
const boost::json::object* objectField(const boost::json::object& object, std::string_view key);

// A channel record from a Discord channel object, placed in the given guild: `id`, `name` (the
// id when it has none), `type`, `parentId`, `position`, `topic`, `nsfw`. Nothing when the object
// has no usable id or type. `parentName` is left for the caller, which knows the siblings.
std::optional<ChannelRecord> guildChannelRecord(const boost::json::value& channel, std::string guildId,
                                                std::string guildName);

}  // namespace sw::discord
