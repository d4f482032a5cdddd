/*
 * Writes model records back as Discord JSON objects. Each writer starts from the record's id where
 * the record has one, and adds optional fields through put only when they hold a value. Users, a
 * member's user, recipients, thread metadata and an invite's guild and channel are nested objects
 * built the same way.
 */
#include "engine/model/DiscordJson.h"

#include <boost/json.hpp>

namespace sw::model {

namespace {

namespace json = boost::json;

// An empty optional writes nothing, so absent fields are left out rather than written as null.
template <typename Value>
void put(json::object& object, std::string_view key, const std::optional<Value>& value) {
    if (value) {
        object[key] = *value;
    }
}

// Copies strings into a JSON array; used here for a member's role ids.
json::array texts(const std::vector<std::string>& values) {
    json::array list;
    for (const std::string& value : values) {
        list.emplace_back(value);
    }
    return list;
}

}  // namespace

json::value toDiscordJson(const User& user) {
    json::object object{{"id", user.id}};
    put(object, "username", user.username);
    put(object, "global_name", user.global_name);
    put(object, "discriminator", user.discriminator);
    put(object, "avatar", user.avatar);
    put(object, "bot", user.bot);
    return object;
}

json::value toDiscordJson(const Member& member) {
    json::object object;
    // The member's user is written only when present, matching members embedded in messages, which
    // carry none.
    if (member.user) {
        object["user"] = toDiscordJson(*member.user);
    }
    put(object, "nick", member.nick);
    put(object, "avatar", member.avatar);
    // Roles are always written, even as an empty array, unlike the optional fields.
    object["roles"] = texts(member.roles);
    return object;
}

json::value toDiscordJson(const Guild& guild) {
    json::object object{{"id", guild.id}};
    put(object, "name", guild.name);
    put(object, "icon", guild.icon);
    return object;
}

json::value toDiscordJson(const Channel& channel) {
    json::object object{{"id", channel.id}};
    put(object, "name", channel.name);
    put(object, "type", channel.type);
    put(object, "guild_id", channel.guild_id);
    put(object, "parent_id", channel.parent_id);
    put(object, "position", channel.position);
    put(object, "topic", channel.topic);
    put(object, "nsfw", channel.nsfw);
    put(object, "icon", channel.icon);
    // Recipients appear only when there is at least one; an empty list is omitted.
    if (!channel.recipients.empty()) {
        json::array recipients;
        for (const User& recipient : channel.recipients) {
            recipients.push_back(toDiscordJson(recipient));
        }
        object["recipients"] = std::move(recipients);
    }
    if (channel.thread_metadata) {
        json::object metadata;
        put(metadata, "archive_timestamp", channel.thread_metadata->archive_timestamp);
        put(metadata, "last_message_id", channel.thread_metadata->last_message_id);
        object["thread_metadata"] = std::move(metadata);
    }
    put(object, "last_message_id", channel.last_message_id);
    return object;
}

json::value toDiscordJson(const Role& role) {
    json::object object{{"id", role.id}};
    put(object, "name", role.name);
    put(object, "color", role.color);
    put(object, "position", role.position);
    return object;
}

json::value toDiscordJson(const Invite& invite) {
    json::object object;
    put(object, "code", invite.code);
    // The invite's guild and channel have their own shapes and are built inline here, not through
    // the Guild and Channel writers. Their ids are optional, so an id may be missing from these
    // objects.
    if (invite.guild) {
        json::object guild;
        put(guild, "id", invite.guild->id);
        put(guild, "name", invite.guild->name);
        put(guild, "icon", invite.guild->icon);
        object["guild"] = std::move(guild);
    }
    if (invite.channel) {
        json::object channel;
        put(channel, "id", invite.channel->id);
        put(channel, "name", invite.channel->name);
        put(channel, "type", invite.channel->type);
        put(channel, "icon", invite.channel->icon);
        object["channel"] = std::move(channel);
    }
    return object;
}

}  // namespace sw::model
