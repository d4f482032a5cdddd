#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/DirectMessages.h"
#include "engine/model/Channel.h"

namespace sw::discord {

// One entry of the channel catalogue, and of every list of channels to export (resolved ids,
// whole guilds, discovered threads). Absent fields are those the record's source does not give.
struct ChannelRecord {
    std::string id;
    std::string name;
    int type = 0;  // a ChannelType number
    std::optional<std::string> parentId;
    std::optional<std::string> parentName;
    std::optional<int> position;
    std::string guildId;
    std::string guildName;
    std::optional<std::string> topic;
    std::optional<bool> nsfw;

    bool isDirectMessage() const { return guildId == DM_GUILD_ID; }
};

// A guild of the catalogue.
struct GuildRecord {
    std::string id;
    std::string name;
    std::optional<std::string> iconUrl;  // 128 px icon on the CDN; absent without an icon
};

// A record of the model's channel, placed in the given guild: `id`, `name` (the id when it has
// none), `type`, `parentId` (a Discord id only), `position`, `topic`, `nsfw`. Nothing when the
// channel has no Discord id or no type. `parentName` is left for the caller, which knows the
// siblings.
std::optional<ChannelRecord> channelRecord(const model::Channel& channel, std::string guildId,
                                           std::string guildName);

// Gives every channel whose parent is among `channels` that parent's name as `parentName`.
void fillParentNames(std::vector<ChannelRecord>& channels);

// The records as the page holds them (lower camel case keys; absent fields left out).
boost::json::object toJson(const ChannelRecord& channel);
boost::json::object toJson(const GuildRecord& guild);

// A channel record sent by the page. Nothing when `id` is not a Discord id (decimal digits) or
// a field has the wrong type, so such a record never reaches a request path.
std::optional<ChannelRecord> channelRecordFromJson(const boost::json::value& value);

}  // namespace sw::discord
