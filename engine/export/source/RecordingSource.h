#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "engine/archive/ArchiveRecords.h"
#include "engine/export/source/MessageSource.h"

namespace sw::exporter {

// Reads through another source and keeps what it answered besides the messages (channels,
// guilds, roles, members, the users of reactions, invites, and where media were stored) as
// archive objects, for a store that
// lets a later export read them again. What failed is not kept: read again, it fails as Discord's
// "not found" does. Safe to use from many threads at once.
class RecordingSource final : public MessageSource {
  public:
    explicit RecordingSource(const MessageSource& source) : source_(source) {}

    // The file a media address was stored as (its path as the documents' folder sees it).
    void keepMedia(const std::string& url, const std::string& path);
    // What was answered since the last call, each record once.
    std::vector<archive::ArchivedObject> takeAnswers();

    model::Channel channel(std::string_view channelId) const override;
    model::Guild guild(std::string_view guildId) const override;
    std::vector<model::Role> roles(std::string_view guildId) const override;
    std::vector<model::Message> messagePage(std::string_view channelId, std::uint64_t cursor,
                                            discord::PagingDirection direction, int limit,
                                            bool keepJson) const override {
        return source_.messagePage(channelId, cursor, direction, limit, keepJson);
    }
    model::Member member(std::string_view guildId, std::string_view userId) const override;
    std::optional<discord::gateway::GatewayMembers> memberBatch(
        const std::string& guildId, const std::vector<std::string>& userIds) const override;
    std::vector<model::User> reactionUsers(std::string_view channelId, std::string_view messageId,
                                           const model::Emoji& emoji, discord::DiscordApi::ReactionType type,
                                           std::string_view after) const override;
    model::Invite invite(std::string_view code) const override;

  private:
    void keep(std::string_view kind, std::string key, std::string json) const;

    const MessageSource& source_;
    mutable std::mutex mutex_;
    mutable std::map<std::pair<std::string, std::string>, std::string> answers_;
    // The users of each reaction listed so far, page after page, by key.
    mutable std::map<std::string, std::vector<model::User>> reactionUsers_;
};

}  // namespace sw::exporter
