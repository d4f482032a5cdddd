/*
 * Answers channel, guild, role, message, member, reaction-user and invite requests from an archive
 * instead of from Discord. Stored records are JSON texts looked up by kind and key. A missing key
 * throws a DiscordError NotFound with status 404. A record that is not valid JSON, or that does
 * not parse into the model, throws archive.damaged naming the archive file. The channel index
 * built in the constructor answers channel, category and guild requests that have no stored
 * record.
 */
#include "engine/export/source/ArchiveMessageSource.h"

#include <algorithm>
#include <boost/json.hpp>

#include "engine/archive/ArchiveRecords.h"
#include "engine/discord/ChannelType.h"
#include "engine/discord/DirectMessages.h"
#include "engine/discord/DiscordError.h"
#include "engine/messages/MessageError.h"
#include "engine/model/Parse.h"

namespace sw::exporter {

namespace {

[[noreturn]] void notFound() {
    // Reports an absent key the way a live request would report a missing object.
    throw discord::DiscordError(discord::DiscordErrorKind::NotFound, 404);
}

// A stored text that is not the JSON it was written as: the archive was changed by hand or damaged.
[[noreturn]] void unreadable(const std::filesystem::path& file) {
    throw messages::MessageError(messages::Message(
        "archive.damaged", {{"file", file.string()}, {"detail", "a stored record is not Discord's JSON"}}));
}

boost::json::value parsed(const std::string& text, const std::filesystem::path& file) {
    boost::system::error_code error;
    // Parses with an error_code, so a bad record is reported as archive.damaged rather than as a
    // JSON parser exception.
    boost::json::value value = boost::json::parse(text, error);
    if (error) {
        unreadable(file);
    }
    return value;
}

template <typename Record>
Record required(std::optional<Record> record, const std::filesystem::path& file) {
    if (!record) {
        unreadable(file);
    }
    return std::move(*record);
}

template <typename Record, typename Parse>
std::vector<Record> listOf(const boost::json::value& value, Parse parse, const std::filesystem::path& file) {
    // Only a non-array counts as damage; entries that fail to parse are skipped and the rest are
    // kept.
    if (!value.is_array()) {
        unreadable(file);
    }
    std::vector<Record> records;
    for (const boost::json::value& entry : value.get_array()) {
        if (std::optional<Record> record = parse(entry)) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

}  // namespace

ArchiveMessageSource::ArchiveMessageSource(std::shared_ptr<archive::ArchiveReader> archive)
    : archive_(std::move(archive)) {
    for (archive::ArchivedChannelRow& row : archive_->channels()) {
        // The id is copied before the row is moved into the same emplace call, so the key is never
        // read from a moved-from row.
        std::string id = row.id;
        channels_.emplace(std::move(id), std::move(row));
    }
}

template <typename Parse>
auto ArchiveMessageSource::stored(std::string_view kind, std::string_view key, Parse parse) const {
    const std::optional<std::string> json = archive_->object(kind, key);
    if (!json) {
        notFound();
    }
    return parse(parsed(*json, archive_->file()));
}

model::Channel ArchiveMessageSource::channel(std::string_view channelId) const {
    // A stored full channel record takes precedence; the index row is the fallback and carries
    // fewer fields.
    if (const std::optional<std::string> json = archive_->object(archive::objects::CHANNEL, channelId)) {
        return required(model::parseChannel(parsed(*json, archive_->file())), archive_->file());
    }
    const auto row = channels_.find(channelId);
    if (row == channels_.end()) {
        // An id without a row may still be a category that its channels name.
        return categoryNamedBy(channelId);
    }
    model::Channel channel;
    channel.id = row->second.id;
    channel.name = row->second.name;
    channel.type = row->second.type;
    // Direct-message channels get no guild_id.
    if (row->second.guildId != discord::DM_GUILD_ID) {
        channel.guild_id = row->second.guildId;
    }
    channel.parent_id = row->second.parentId;
    channel.position = row->second.position;
    channel.topic = row->second.topic;
    return channel;
}

// A category is no channel of the archive, but its channels name it.
model::Channel ArchiveMessageSource::categoryNamedBy(std::string_view categoryId) const {
    // Uses the first non-thread row that names the category, and takes the category's name and
    // guild from that row.
    for (const auto& [id, row] : channels_) {
        if (row.parentId == categoryId && row.categoryName && row.type != discord::PublicThread &&
            row.type != discord::PrivateThread && row.type != discord::AnnouncementThread) {
            model::Channel category;
            category.id = std::string(categoryId);
            category.name = row.categoryName;
            category.type = discord::GuildCategory;
            if (row.guildId != discord::DM_GUILD_ID) {
                category.guild_id = row.guildId;
            }
            return category;
        }
    }
    // No child names the category, so the id is treated as not found.
    notFound();
}

model::Guild ArchiveMessageSource::guild(std::string_view guildId) const {
    if (const std::optional<std::string> json = archive_->object(archive::objects::GUILD, guildId)) {
        return required(model::parseGuild(parsed(*json, archive_->file())), archive_->file());
    }
    // Without a stored guild, the name comes from any of the guild's channel rows that has a
    // non-empty guildName; the icon is unknown.
    for (const auto& [id, row] : channels_) {
        if (row.guildId == guildId && !row.guildName.empty()) {
            return model::Guild{.id = row.guildId, .name = row.guildName, .icon = std::nullopt};
        }
    }
    notFound();
}

std::vector<model::Role> ArchiveMessageSource::roles(std::string_view guildId) const {
    return stored(archive::objects::ROLES, guildId, [this](const boost::json::value& value) {
        return listOf<model::Role>(value, model::parseRole, archive_->file());
    });
}

std::vector<model::Message> ArchiveMessageSource::messagePage(std::string_view channelId,
                                                              std::uint64_t cursor,
                                                              discord::PagingDirection direction, int limit,
                                                              bool keepJson) const {
    std::vector<model::Message> messages;
    for (std::string& json :
         archive_->messagePage(channelId, cursor, direction == discord::PagingDirection::After, limit)) {
        model::Message message =
            required(model::parseMessage(parsed(json, archive_->file())), archive_->file());
        if (keepJson) {
            // Keeps the record's raw text on the message only when asked to.
            message.json = std::move(json);
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

model::Member ArchiveMessageSource::member(std::string_view guildId, std::string_view userId) const {
    // Members are stored under a key built from both the guild id and the user id.
    return stored(archive::objects::MEMBER, archive::objects::memberKey(guildId, userId),
                  [this](const boost::json::value& value) {
                      return required(model::parseMember(value), archive_->file());
                  });
}

std::optional<discord::gateway::GatewayMembers> ArchiveMessageSource::memberBatch(
    const std::string&, const std::vector<std::string>&) const {
    return std::nullopt;  // each member is one look-up in the archive
}

std::vector<model::User> ArchiveMessageSource::reactionUsers(std::string_view, std::string_view messageId,
                                                             const model::Emoji& emoji,
                                                             discord::DiscordApi::ReactionType type,
                                                             std::string_view after) const {
    const std::vector<model::User> users = stored(
        archive::objects::REACTION_USERS,
        archive::objects::reactionKey(messageId, emoji, type == discord::DiscordApi::ReactionType::Burst),
        [this](const boost::json::value& value) {
            return listOf<model::User>(value, model::parseUser, archive_->file());
        });
    // Discord's pages: the users after `after`, a page at a time.
    auto from = users.begin();
    // For example, with users [A, B, C] and after "A", the page starts at B. An empty after starts
    // at A. An after that is not in the list leaves from at the end and gives an empty page.
    if (!after.empty()) {
        from = std::find_if(users.begin(), users.end(),
                            [&](const model::User& user) { return user.id == after; });
        if (from != users.end()) {
            ++from;
        }
    }
    const auto to =
        from + std::min<std::ptrdiff_t>(users.end() - from, discord::DiscordApi::REACTION_USERS_PAGE);
    return {from, to};
}

model::Invite ArchiveMessageSource::invite(std::string_view code) const {
    return stored(archive::objects::INVITE, code, [this](const boost::json::value& value) {
        return required(model::parseInvite(value), archive_->file());
    });
}

}  // namespace sw::exporter
