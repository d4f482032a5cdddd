/*
 * Answers every MessageSource read by passing it straight to a DiscordApi held by value, so each
 * result and each DiscordError comes from that API unchanged. Only memberBatch goes elsewhere, to
 * a shared MemberGateway, and it gives nothing when no gateway was supplied, so callers fall back
 * to reading members one at a time.
 */
#pragma once

#include <memory>

#include "engine/discord/DiscordApi.h"
#include "engine/export/lookups/MemberGateway.h"
#include "engine/export/source/MessageSource.h"

namespace sw::exporter {

// Discord itself: every read through the job's road to the REST API, and batches of members
// through the run's gateway connection when there is one.
class DiscordMessageSource final : public MessageSource {
  public:
    // Takes the API by value and moves it in; the gateway may be null, which only turns
    // memberBatch into a call that returns nothing.
    DiscordMessageSource(discord::DiscordApi api, std::shared_ptr<MemberGateway> gateway)
        : api_(std::move(api)), gateway_(std::move(gateway)) {}

    model::Channel channel(std::string_view channelId) const override { return api_.channel(channelId); }
    model::Guild guild(std::string_view guildId) const override { return api_.guild(guildId); }
    std::vector<model::Role> roles(std::string_view guildId) const override { return api_.roles(guildId); }
    std::vector<model::Message> messagePage(std::string_view channelId, std::uint64_t cursor,
                                            discord::PagingDirection direction, int limit,
                                            bool keepJson) const override {
        return api_.messagePage(channelId, cursor, direction, limit, keepJson);
    }
    model::Member member(std::string_view guildId, std::string_view userId) const override {
        return api_.member(guildId, userId);
    }
    std::optional<discord::gateway::GatewayMembers> memberBatch(
        const std::string& guildId, const std::vector<std::string>& userIds) const override {
        // With no gateway this returns nullopt instead of failing; the gateway's own answer, empty
        // or not, passes through as it is.
        return gateway_ ? gateway_->read(guildId, userIds) : std::nullopt;
    }
    std::vector<model::User> reactionUsers(std::string_view channelId, std::string_view messageId,
                                           const model::Emoji& emoji, discord::DiscordApi::ReactionType type,
                                           std::string_view after) const override {
        return api_.reactionUsers(channelId, messageId, emoji, type, after);
    }
    model::Invite invite(std::string_view code) const override { return api_.invite(code); }

  private:
    discord::DiscordApi api_;
    std::shared_ptr<MemberGateway> gateway_;
};

}  // namespace sw::exporter
