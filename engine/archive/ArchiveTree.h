#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/database/Database.h"

namespace sw::archive {

// A channel or thread of the tree, with what it holds.
struct TreeChannel {
    std::string id;
    std::optional<std::int64_t> type;  // Discord's channel type
    std::string name;
    std::int64_t messageCount = 0;
    // Discord's times of its oldest and newest messages; none without messages.
    std::optional<std::string> firstTimestamp;
    std::optional<std::string> lastTimestamp;
    std::vector<TreeChannel> threads;  // a channel's threads, oldest first
};

// The channels of one category; a guild's channels outside any category have no id.
struct TreeCategory {
    std::optional<std::string> id;
    std::string name;
    std::vector<TreeChannel> channels;  // by position, then name
};

struct TreeGuild {
    std::string id;  // "0" for direct messages
    std::string name;
    std::optional<std::string> iconUrl;
    std::int64_t messageCount = 0;
    std::vector<TreeCategory> categories;  // the uncategorised channels first, then by name
};

// What an archive holds: guilds → categories → channels → threads, with message counts.
struct ArchiveTree {
    std::vector<TreeGuild> guilds;  // by name, direct messages last
    std::int64_t messageCount = 0;
};

// Reads the tree from the archive's channel and message tables. A thread whose channel was not
// archived hangs under a channel of the parent's id and name without messages of its own.
// A failure of the archive raises SqliteError.
ArchiveTree readArchiveTree(Database& archive);

}  // namespace sw::archive
