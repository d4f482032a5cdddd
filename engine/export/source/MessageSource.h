#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/DiscordApi.h"
#include "engine/discord/gateway/GatewayConnection.h"
#include "engine/model/Channel.h"
#include "engine/model/Emoji.h"
#include "engine/model/Guild.h"
#include "engine/model/Invite.h"
#include "engine/model/Member.h"
#include "engine/model/Message.h"
#include "engine/model/Role.h"
#include "engine/model/User.h"

namespace sw::exporter {

// Where a channel's export reads everything it renders: Discord, or an archive written by an
// earlier export. Each read answers as Discord's REST API does (see discord::DiscordApi) and fails
// with discord::DiscordError as Discord would: a record the source does not hold is NotFound.
// Every member is safe to call from many threads at once.
class MessageSource {
  public:
    virtual ~MessageSource() = default;

    virtual model::Channel channel(std::string_view channelId) const = 0;
    virtual model::Guild guild(std::string_view guildId) const = 0;
    virtual std::vector<model::Role> roles(std::string_view guildId) const = 0;
    // Up to `limit` messages beyond `cursor` in `direction`, newest first.
    virtual std::vector<model::Message> messagePage(std::string_view channelId, std::uint64_t cursor,
                                                    discord::PagingDirection direction, int limit,
                                                    bool keepJson) const = 0;
    virtual model::Member member(std::string_view guildId, std::string_view userId) const = 0;
    // Many members of a guild at once; nothing when the source has no such read, and then they
    // are read one by one.
    virtual std::optional<discord::gateway::GatewayMembers> memberBatch(
        const std::string& guildId, const std::vector<std::string>& userIds) const = 0;
    // A page of the users who reacted with `emoji`, in id order after the user id `after` ("" from
    // the start).
    virtual std::vector<model::User> reactionUsers(std::string_view channelId, std::string_view messageId,
                                                   const model::Emoji& emoji,
                                                   discord::DiscordApi::ReactionType type,
                                                   std::string_view after) const = 0;
    virtual model::Invite invite(std::string_view code) const = 0;
};

}  // namespace sw::exporter
