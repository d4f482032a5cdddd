#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/discord/Endpoints.h"
#include "engine/render/DefaultLocale.h"

namespace sw::render {

// The parts of a Discord user, guild member, channel and role that mentions show.
struct MentionUser {
    std::optional<std::string> global_name;
    std::optional<std::string> username;
};

// A guild member; a lookup that only found the user leaves `user` empty and fills the names.
struct MentionMember {
    std::optional<std::string> nick;
    std::optional<MentionUser> user;
    std::optional<std::string> global_name;
    std::optional<std::string> username;
};

struct MentionChannel {
    std::string name;
    int type = 0;
};

struct MentionRole {
    std::string name;
    std::uint32_t color = 0;  // 0xRRGGBB; 0 means no colour
};

// What an export knows about the users, channels and roles its messages mention, filled by the
// lookups before a message is rendered. A null entry records a lookup that failed.
struct MentionContext {
    std::string locale{DEFAULT_LOCALE};
    bool utcNormalization = false;
    discord::Endpoints endpoints;
    std::unordered_map<std::string, std::optional<MentionMember>> mentionedMembers;
    std::unordered_map<std::string, std::optional<MentionMember>> membersCache;
    std::unordered_map<std::string, std::optional<MentionChannel>> mentionedChannels;
    std::unordered_map<std::string, std::optional<MentionRole>> mentionedRoles;
};

// Media addresses of one message mapped to their downloaded copies.
using LocalAssetMap = std::unordered_map<std::string, std::string>;

}  // namespace sw::render
