/*
 * Builds the tree the site's index shows from one query over the archive. Each channel and thread
 * becomes a row, and threads whose parent channel is also a row move into that channel's list. The
 * remaining rows are grouped by guild, then by category, and keep the query's order: by position
 * with missing positions last, then numerically by id. Threads are re-sorted by id, categories
 * come out of ordered maps, and guilds are sorted last by name, with direct messages at the end.
 */
#include "engine/archive/site/SiteCatalogue.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>

#include "engine/archive/database/Statement.h"

namespace sw::archive {

namespace {

// Every channel and thread with its guild's name, its message count and the times of its first
// and last message. Counting reads the index of messages by channel only.
constexpr std::string_view CHANNELS = R"sql(
WITH counts AS (
  SELECT channel_id, count(*) AS total, min(id) AS first, max(id) AS last
  FROM messages GROUP BY channel_id
)
SELECT c.id, c.guild_id, g.name, c.parent_id, c.type, c.name, c.category_name,
       coalesce(k.total, 0), f.timestamp, l.timestamp
FROM channels c
LEFT JOIN guilds g ON g.id = c.guild_id
LEFT JOIN counts k ON k.channel_id = c.id
LEFT JOIN messages f ON f.id = k.first
LEFT JOIN messages l ON l.id = k.last
ORDER BY c.position IS NULL, c.position, length(c.id), c.id
)sql";

// The guild id under which the archive files direct messages; the final sort puts that guild after
// all others.
constexpr std::string_view DIRECT_MESSAGES = "0";

// Discord's thread types: announcement, public and private threads.
bool isThreadType(std::int64_t type) {
    return type == 10 || type == 11 || type == 12;
}

// One query row: the channel as the index shows it, plus the guild and parent it is filed under,
// which SiteChannel does not keep.
struct Row {
    SiteChannel channel;
    std::string guildId;
    std::string guildName;
    std::optional<std::string> parentId;
};

}  // namespace

std::vector<SiteGuild> readSiteCatalogue(Database& archive) {
    std::vector<Row> rows;
    Statement statement(archive, CHANNELS);
    while (statement.step()) {
        Row& row = rows.emplace_back();
        row.channel.id = statement.text(0);
        row.guildId = statement.text(1);
        // A channel whose guild row is missing (the LEFT JOIN gives NULL) is shown under its guild
        // id as its name.
        row.guildName = statement.optionalText(2).value_or(row.guildId);
        row.parentId = statement.optionalText(3);
        // A NULL type counts as a channel, not a thread.
        row.channel.isThread = !statement.isNull(4) && isThreadType(statement.integer(4));
        row.channel.name = statement.text(5);
        row.channel.categoryName = statement.optionalText(6);
        row.channel.messageCount = static_cast<std::uint64_t>(statement.integer(7));
        row.channel.firstTimestamp = statement.optionalText(8);
        row.channel.lastTimestamp = statement.optionalText(9);
    }

    // Threads go under their channel when the archive holds it.
    std::unordered_map<std::string, const Row*> channels;
    // Only non-threads can take threads, so a thread whose parent is itself a thread stays a row
    // of its own.
    for (const Row& row : rows) {
        if (!row.channel.isThread) {
            channels.emplace(row.channel.id, &row);
        }
    }
    std::unordered_map<std::string, std::vector<SiteChannel>> threads;
    for (Row& row : rows) {
        if (row.channel.isThread && row.parentId && channels.contains(*row.parentId)) {
            threads[*row.parentId].push_back(std::move(row.channel));
            // An empty id marks the row as moved for the grouping loop below; the string is
            // cleared because its contents after a move are not specified.
            row.channel.id.clear();
        }
    }
    for (auto& [parent, list] : threads) {
        std::sort(list.begin(), list.end(), [](const SiteChannel& a, const SiteChannel& b) {
            // Shorter ids first, then text order, which is numeric order for decimal ids: "99"
            // before "100", where plain text order would put "100" first.
            return a.id.size() != b.id.size() ? a.id.size() < b.id.size() : a.id < b.id;
        });
    }

    std::map<std::string, SiteGuild> guilds;
    std::map<std::string, std::map<std::optional<std::string>, SiteCategory>> categories;
    for (Row& row : rows) {
        if (row.channel.id.empty()) {
            continue;  // moved under its channel
        }
        SiteGuild& guild = guilds[row.guildId];
        guild.id = row.guildId;
        guild.name = row.guildName;
        if (auto found = threads.find(row.channel.id); found != threads.end()) {
            row.channel.threads = std::move(found->second);
        }
        // A thread that stayed a row of its own is filed with the channels outside any category.
        const std::optional<std::string> category =
            row.channel.isThread ? std::nullopt : row.channel.categoryName;
        SiteCategory& place = categories[row.guildId][category];
        place.name = category;
        place.channels.push_back(std::move(row.channel));
    }

    std::vector<SiteGuild> ordered;
    for (auto& [id, guild] : guilds) {
        for (auto& [name, category] : categories[id]) {
            guild.categories.push_back(std::move(category));  // nullopt sorts first, then by name
        }
        ordered.push_back(std::move(guild));
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const SiteGuild& a, const SiteGuild& b) {
        const bool aDirect = a.id == DIRECT_MESSAGES;
        const bool bDirect = b.id == DIRECT_MESSAGES;
        // Direct messages sort after every other guild; the rest sort by name, and stable_sort
        // keeps guilds of equal name in the map's id order.
        return aDirect != bDirect ? bDirect : a.name < b.name;
    });
    return ordered;
}

}  // namespace sw::archive
