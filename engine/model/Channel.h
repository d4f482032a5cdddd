/*
 * Channel records as read from Discord's JSON. Every field except the id is optional, and thread
 * metadata is present only for threads. Recipients read as an empty list when absent. A
 * ThreadListing gathers one page of such channels with its has_more flag.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/User.h"

namespace sw::model {

struct ThreadMetadata {
    std::optional<std::string> archive_timestamp;
    std::optional<std::string> last_message_id;
};

struct Channel {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::int64_t> type;
    std::optional<std::string> guild_id;
    std::optional<std::string> parent_id;
    std::optional<std::int64_t> position;
    std::optional<std::string> topic;
    std::optional<bool> nsfw;
    std::optional<std::string> icon;
    std::vector<User> recipients;
    std::optional<ThreadMetadata> thread_metadata;  // threads only
    std::optional<std::string> last_message_id;
};

// One page of a thread listing.
struct ThreadListing {
    std::vector<Channel> threads;
    std::optional<bool> has_more;
};

}  // namespace sw::model
