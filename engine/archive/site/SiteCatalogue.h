#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/database/Database.h"

namespace sw::archive {

// A channel or thread of the archive with what the site's index shows of it.
struct SiteChannel {
    std::string id;
    std::string name;
    std::optional<std::string> categoryName;  // channels only
    bool isThread = false;
    std::uint64_t messageCount = 0;
    std::optional<std::string> firstTimestamp;  // Discord's ISO 8601 texts
    std::optional<std::string> lastTimestamp;
    std::vector<SiteChannel> threads;  // under their channel, oldest first
};

// The channels of one category of a guild, in their order in the guild.
struct SiteCategory {
    std::optional<std::string> name;  // none: channels outside any category
    std::vector<SiteChannel> channels;
};

struct SiteGuild {
    std::string id;  // "0": direct messages
    std::string name;
    std::vector<SiteCategory> categories;  // those without a category first, then by name
};

// Every guild of the archive (by name, direct messages last) with its categories, channels and
// threads. A thread whose channel the archive does not hold stands as a channel of its own.
std::vector<SiteGuild> readSiteCatalogue(Database& archive);

// Calls `visit` for every channel and thread of the catalogue, in the order the index shows them.
template <typename Visit>
void forEachSiteChannel(const std::vector<SiteGuild>& guilds, Visit&& visit) {
    for (const SiteGuild& guild : guilds) {
        for (const SiteCategory& category : guild.categories) {
            for (const SiteChannel& channel : category.channels) {
                visit(guild, channel);
                for (const SiteChannel& thread : channel.threads) {
                    visit(guild, thread);
                }
            }
        }
    }
}

}  // namespace sw::archive
