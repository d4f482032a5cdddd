#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/database/Database.h"
#include "engine/messages/Message.h"
#include "engine/model/Message.h"

namespace sw::archive {

// What to look for in an archive.
struct SearchRequest {
    // The export's filter language: words, quotes, from:, mentions:, has:, reaction:, negation,
    // parentheses. Blank: every message.
    std::string query;
    // Only these channels (and their threads); none: every channel.
    std::vector<std::string> channelIds;
    // Only these guilds ("0" for direct messages); none: every guild.
    std::vector<std::string> guildIds;
    // Only messages with ids after / before these (the ids of the time bounds).
    std::optional<std::uint64_t> afterId;
    std::optional<std::uint64_t> beforeId;
    std::size_t limit = 50;
};

struct SearchHit {
    model::Message message;  // with `json`, Discord's object as stored
    std::string channelId;
    std::string channelName;
    std::string guildId;
    std::string guildName;
    std::string authorName;  // the member's nick, else the display name, else the user name
};

struct SearchResult {
    std::vector<SearchHit> hits;  // newest first
    // The texts the query's matches must contain as words, to mark in what is shown.
    std::vector<std::string> words;
    std::optional<messages::Message> error;  // the query could not be read
};

// Finds the messages that the filter keeps, newest first, up to the limit: exactly those an export
// of the same messages with the query as its filter would write. The words every match must hold
// narrow the messages through the full-text index first; the filter then decides on each.
// A failure of the archive raises messages::MessageError.
SearchResult searchArchive(Database& archive, const SearchRequest& request);

}  // namespace sw::archive
