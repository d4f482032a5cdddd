#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/Emoji.h"
#include "engine/model/Member.h"
#include "engine/model/Message.h"
#include "engine/model/Role.h"

namespace sw::archive {

// A guild as an archive keeps it. Direct messages belong to the pseudo-guild "0".
struct ArchivedGuild {
    std::string id;
    std::string name;
    std::optional<std::string> iconUrl;
    std::vector<model::Role> roles;  // empty when they could not be read
};

// A channel or thread. A thread's parent is its channel, a channel's parent its category.
struct ArchivedChannel {
    std::string id;
    std::string guildId;
    std::optional<std::string> parentId;
    std::optional<std::int64_t> type;
    std::string name;
    std::optional<std::string> categoryName;
    std::optional<std::int64_t> position;
    std::optional<std::string> topic;
};

// One message with what the export read beside it.
struct ArchivedMessage {
    model::Message message;  // with `assets` naming the stored media of its files
    std::string json;        // Discord's object as received
    std::string channelId;
    std::string guildId;
    // The author's member of the guild, when it was read.
    std::optional<model::Member> authorMember;
};

// A record an export read besides the messages (a channel, a member, the users of a reaction …),
// kept as Discord's JSON under its kind and key so that a later export from the archive reads it
// as it was answered.
struct ArchivedObject {
    std::string kind;
    std::string key;
    std::string json;
};

// The kinds of ArchivedObject and their keys.
namespace objects {
inline constexpr std::string_view CHANNEL = "channel";  // key: the channel id
inline constexpr std::string_view GUILD = "guild";      // key: the guild id
inline constexpr std::string_view ROLES = "roles";      // key: the guild id; a list of roles
inline constexpr std::string_view MEMBER = "member";    // key: see memberKey
inline constexpr std::string_view INVITE = "invite";    // key: the invite's code
// The file an export stored for a media address, relative to the archive's folder, as a JSON
// text; key: the address.
inline constexpr std::string_view MEDIA = "media";
// Every user of one reaction and kind, in the order Discord listed them; key: see reactionKey.
inline constexpr std::string_view REACTION_USERS = "reaction_users";

inline std::string memberKey(std::string_view guildId, std::string_view userId) {
    return std::string(guildId) + "/" + std::string(userId);
}
// The emoji as a reaction's path names it: "name", or "name:id" for a custom emoji.
inline std::string reactionKey(std::string_view messageId, const model::Emoji& emoji, bool burst) {
    const std::string name = emoji.name.value_or("");
    return std::string(messageId) + "/" + (emoji.id ? name + ":" + *emoji.id : name) +
           (burst ? "/burst" : "/normal");
}
}  // namespace objects

}  // namespace sw::archive
