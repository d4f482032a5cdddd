/*
 * Builds the archive's browsing tree in memory from one grouped query over the channels and
 * messages tables, plus the guilds table. Category rows only supply names. Threads are grouped
 * under their parent channel's id and the other channels by guild, and a thread whose parent is
 * missing gets a placeholder channel. Each guild's channels are then grouped into categories and
 * sorted, and message counts are summed from threads up to channels, guilds and the whole tree.
 * Finally the guilds are sorted with guild "0" last.
 */
#include "engine/archive/ArchiveTree.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/archive/database/Statement.h"

namespace sw::archive {

namespace {

// Every channel row with its count and its oldest and newest message ids, read through the
// messages' (channel, id) index.
constexpr std::string_view CHANNELS = R"sql(
SELECT c.id, c.guild_id, c.parent_id, c.type, c.name, c.category_name, c.position,
       count(m.id), min(m.id), max(m.id)
FROM channels c LEFT JOIN messages m ON m.channel_id = c.id
GROUP BY c.id
)sql";

// Rows of this type give names to categories and never appear as channels themselves.
constexpr std::int64_t CATEGORY_TYPE = 4;

bool isThreadType(const std::optional<std::int64_t>& type) {
    // Only these three type values count as threads; a channel without a type is never one.
    return type && (*type == 10 || *type == 11 || *type == 12);
}

struct ChannelRow {
    TreeChannel channel;
    std::string guildId;
    std::optional<std::string> parentId;
    std::optional<std::string> categoryName;
    std::optional<std::int64_t> position;
};

// Looks up the timestamp of the message with this key. It returns nothing when there is no id or
// no row, and it steps once more after a row so the lookup finishes before it is bound again.
std::optional<std::string> timestampOf(Statement& lookup, const std::optional<std::int64_t>& id) {
    if (!id) {
        return std::nullopt;
    }
    lookup.bind(1, *id);
    std::optional<std::string> timestamp;
    if (lookup.step()) {
        timestamp = lookup.text(0);
        lookup.step();
    }
    return timestamp;
}

std::vector<ChannelRow> readChannels(Database& archive) {
    Statement rows(archive, CHANNELS);
    Statement timestamp(archive, "SELECT timestamp FROM messages WHERE id = ?");
    std::vector<ChannelRow> channels;
    while (rows.step()) {
        ChannelRow& row = channels.emplace_back();
        row.channel.id = rows.text(0);
        row.guildId = rows.text(1);
        row.parentId = rows.optionalText(2);
        row.channel.type = rows.isNull(3) ? std::nullopt : std::optional(rows.integer(3));
        row.channel.name = rows.text(4);
        row.categoryName = rows.optionalText(5);
        row.position = rows.isNull(6) ? std::nullopt : std::optional(rows.integer(6));
        // The LEFT JOIN keeps channels without messages: count(m.id) is then 0 and min and max are
        // null, so both timestamps stay empty.
        row.channel.messageCount = rows.integer(7);
        const std::optional<std::int64_t> first =
            rows.isNull(8) ? std::nullopt : std::optional(rows.integer(8));
        const std::optional<std::int64_t> last =
            rows.isNull(9) ? std::nullopt : std::optional(rows.integer(9));
        row.channel.firstTimestamp = timestampOf(timestamp, first);
        row.channel.lastTimestamp = timestampOf(timestamp, last);
    }
    return channels;
}

// Channels by position (those without one last), then name; threads by id, which is creation order.
void sortChannels(std::vector<std::pair<std::optional<std::int64_t>, TreeChannel>>& channels) {
    // The first tuple element puts channels without a position after those with one, and ties fall
    // to the name. Positions 2, none and 0 sort as 0, 2, none; stable_sort keeps the read order
    // when everything ties.
    std::stable_sort(channels.begin(), channels.end(), [](const auto& a, const auto& b) {
        return std::make_tuple(!a.first.has_value(), a.first.value_or(0), a.second.name) <
               std::make_tuple(!b.first.has_value(), b.first.value_or(0), b.second.name);
    });
}

bool idBefore(const TreeChannel& a, const TreeChannel& b) {
    // Ids are decimal numbers of varying length, so a shorter id is the smaller one: "99" sorts
    // before "100", which plain string order would reverse.
    return a.id.size() != b.id.size() ? a.id.size() < b.id.size() : a.id < b.id;
}

}  // namespace

ArchiveTree readArchiveTree(Database& archive) {
    ArchiveTree tree;
    std::vector<ChannelRow> rows = readChannels(archive);

    std::map<std::string, std::string> categoryNames;  // archived category rows, by id
    for (const ChannelRow& row : rows) {
        if (row.channel.type == CATEGORY_TYPE) {
            categoryNames[row.channel.id] = row.channel.name;
        }
    }
    // Threads by their channel's id; the channels themselves by guild.
    std::map<std::string, std::vector<ChannelRow>> threadsOf;
    std::map<std::string, std::vector<ChannelRow>> channelsOf;
    for (ChannelRow& row : rows) {
        if (row.channel.type == CATEGORY_TYPE) {
            continue;
        }
        // A thread without a parent id stays among its guild's channels like any other channel.
        if (isThreadType(row.channel.type) && row.parentId) {
            threadsOf[*row.parentId].push_back(std::move(row));
        } else {
            channelsOf[row.guildId].push_back(std::move(row));
        }
    }
    // A thread's channel that is not archived itself still holds its threads.
    for (auto& [parentId, threads] : threadsOf) {
        // channelsOf[...] creates the guild's list if it had none. The parent is looked for only
        // in the guild of the first thread.
        const bool archived = std::any_of(channelsOf[threads.front().guildId].begin(),
                                          channelsOf[threads.front().guildId].end(),
                                          [&](const ChannelRow& row) { return row.channel.id == parentId; });
        if (!archived) {
            // The placeholder is named from the first thread's category_name, or else the parent
            // id. It has no type, position or messages of its own.
            ChannelRow& parent = channelsOf[threads.front().guildId].emplace_back();
            parent.channel.id = parentId;
            parent.channel.name = threads.front().categoryName.value_or(parentId);
            parent.guildId = threads.front().guildId;
        }
    }

    Statement guilds(archive, "SELECT id, name, icon_url FROM guilds");
    std::map<std::string, TreeGuild> guildById;
    while (guilds.step()) {
        // Guilds that have channels but no row in the guilds table get their id below and keep an
        // empty name.
        TreeGuild& guild = guildById[guilds.text(0)];
        guild.id = guilds.text(0);
        guild.name = guilds.text(1);
        guild.iconUrl = guilds.optionalText(2);
    }
    for (auto& [guildId, channels] : channelsOf) {
        TreeGuild& guild = guildById[guildId];
        guild.id = guildId;
        std::map<std::optional<std::string>, std::vector<std::pair<std::optional<std::int64_t>, TreeChannel>>>
            byCategory;
        std::map<std::optional<std::string>, std::string> categoryTitle;
        for (ChannelRow& row : channels) {
            TreeChannel channel = std::move(row.channel);
            auto threads = threadsOf.find(channel.id);
            if (threads != threadsOf.end()) {
                for (ChannelRow& thread : threads->second) {
                    channel.threads.push_back(std::move(thread.channel));
                }
                std::sort(channel.threads.begin(), channel.threads.end(), idBefore);
            }
            // A guild's count includes each channel's messages and those of its threads.
            guild.messageCount += channel.messageCount;
            for (const TreeChannel& thread : channel.threads) {
                guild.messageCount += thread.messageCount;
            }
            const auto known = row.parentId ? categoryNames.find(*row.parentId) : categoryNames.end();
            // The title is the archived category's name when that row exists, else the channel's
            // own category_name, else the parent id. Channels without a parent share the null key
            // and an empty title, and each later channel of a category overwrites the title.
            categoryTitle[row.parentId] = known != categoryNames.end()
                                              ? known->second
                                              : row.categoryName.value_or(row.parentId.value_or(""));
            byCategory[row.parentId].emplace_back(row.position, std::move(channel));
        }
        // std::map orders the null key before every id, so the uncategorised group is built first.
        for (auto& [categoryId, entries] : byCategory) {
            sortChannels(entries);
            TreeCategory& category = guild.categories.emplace_back();
            category.id = categoryId;
            category.name = categoryTitle[categoryId];
            for (auto& entry : entries) {
                category.channels.push_back(std::move(entry.second));
            }
        }
        // The map put the uncategorised channels first; the named categories follow by name.
        std::stable_sort(guild.categories.begin(), guild.categories.end(),
                         [](const TreeCategory& a, const TreeCategory& b) {
                             return std::make_tuple(a.id.has_value(), a.name) <
                                    std::make_tuple(b.id.has_value(), b.name);
                         });
    }
    for (auto& [id, guild] : guildById) {
        tree.messageCount += guild.messageCount;
        tree.guilds.push_back(std::move(guild));
    }
    std::stable_sort(tree.guilds.begin(), tree.guilds.end(), [](const TreeGuild& a, const TreeGuild& b) {
        // Guild "0" goes last; the others are sorted by name, with the id breaking ties.
        return std::make_tuple(a.id == "0", a.name, a.id) < std::make_tuple(b.id == "0", b.name, b.id);
    });
    return tree;
}

}  // namespace sw::archive
