#pragma once

#include <map>
#include <memory>

#include "engine/archive/ArchiveReader.h"
#include "engine/export/source/MessageSource.h"

namespace sw::exporter {

// An archive written by earlier exports, read as Discord would answer: the stored messages, and
// the channels, guilds, roles, members, reaction users and invites those exports read. What the
// archive does not hold is Discord's "not found"; a stored record that cannot be read, or an
// archive that fails, raises messages::MessageError (archive.damaged …). No read ever goes to the
// network. An archive of
// the first version, which kept no such records, still gives its channels, their categories and
// guilds from its tables.
class ArchiveMessageSource final : public MessageSource {
  public:
    explicit ArchiveMessageSource(std::shared_ptr<archive::ArchiveReader> archive);

    model::Channel channel(std::string_view channelId) const override;
    model::Guild guild(std::string_view guildId) const override;
    std::vector<model::Role> roles(std::string_view guildId) const override;
    std::vector<model::Message> messagePage(std::string_view channelId, std::uint64_t cursor,
                                            discord::PagingDirection direction, int limit,
                                            bool keepJson) const override;
    model::Member member(std::string_view guildId, std::string_view userId) const override;
    std::optional<discord::gateway::GatewayMembers> memberBatch(
        const std::string& guildId, const std::vector<std::string>& userIds) const override;
    std::vector<model::User> reactionUsers(std::string_view channelId, std::string_view messageId,
                                           const model::Emoji& emoji, discord::DiscordApi::ReactionType type,
                                           std::string_view after) const override;
    model::Invite invite(std::string_view code) const override;

  private:
    // For an archive without stored channels: the category its channels name; NotFound when none does.
    model::Channel categoryNamedBy(std::string_view categoryId) const;
    // The stored object read with `parse`; NotFound when there is none.
    template <typename Parse>
    auto stored(std::string_view kind, std::string_view key, Parse parse) const;

    std::shared_ptr<archive::ArchiveReader> archive_;
    std::map<std::string, archive::ArchivedChannelRow, std::less<>> channels_;
};

}  // namespace sw::exporter
