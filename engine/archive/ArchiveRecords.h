#pragma once

#include <optional>
#include <string>
#include <vector>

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

}  // namespace sw::archive
