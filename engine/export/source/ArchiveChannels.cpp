/*
 * Picks the archived channels an export covers and turns each into a discord::ChannelRecord. Typed
 * ids are matched first, then the rows the scope takes, then, for narrowed exports, threads under
 * anything already chosen. A list of row pointers keeps each row once, in the order it was first
 * chosen.
 */
#include "engine/export/source/ArchiveChannels.h"

#include <algorithm>

#include "engine/discord/ChannelType.h"
#include "engine/discord/DirectMessages.h"

namespace sw::exporter {

namespace {

// A row without a type becomes type 0. The direct-messages guild gets the fixed DM_GUILD_NAME in
// place of its stored name, and the row's category name becomes parentName.
discord::ChannelRecord recordOf(const archive::ArchivedChannelRow& row) {
    discord::ChannelRecord record;
    record.id = row.id;
    record.name = row.name;
    record.type = static_cast<int>(row.type.value_or(0));
    record.parentId = row.parentId;
    record.parentName = row.categoryName;
    if (row.position) {
        record.position = static_cast<int>(*row.position);
    }
    record.guildId = row.guildId;
    record.guildName =
        row.guildId == discord::DM_GUILD_ID ? std::string(discord::DM_GUILD_NAME) : row.guildName;
    record.topic = row.topic;
    return record;
}

bool isThread(const archive::ArchivedChannelRow& row) {
    return row.type == discord::AnnouncementThread || row.type == discord::PublicThread ||
           row.type == discord::PrivateThread;
}

}  // namespace

ArchiveChannels selectArchiveChannels(const std::vector<archive::ArchivedChannelRow>& rows,
                                      const std::vector<discord::ChannelRecord>& selected,
                                      const discord::ExportScope& scope, discord::ThreadInclusion threads) {
    std::vector<const archive::ArchivedChannelRow*> chosen;
    // Compares row addresses, so a row reached both through an id and through the scope is listed
    // once.
    const auto choose = [&](const archive::ArchivedChannelRow& row) {
        if (std::find(chosen.begin(), chosen.end(), &row) == chosen.end()) {
            chosen.push_back(&row);
        }
    };
    ArchiveChannels selection;
    std::vector<std::string> ids;
    // Selected records count only under the "channels" scope; manual ids are added under every
    // scope, without duplicates.
    if (scope.scope == "channels") {
        for (const discord::ChannelRecord& channel : selected) {
            ids.push_back(channel.id);
        }
    }
    for (std::string& id : discord::parseIdList(scope.manualChannelIds)) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(std::move(id));
        }
    }
    for (const std::string& id : ids) {
        bool held = false;
        for (const archive::ArchivedChannelRow& row : rows) {
            // A category is no channel of the archive: its id names the channels under it.
            if (row.id == id || (row.parentId == id && !isThread(row))) {
                choose(row);
                held = true;
            }
        }
        // An id that matches neither a row nor a parent is reported in missingIds.
        if (!held) {
            selection.missingIds.push_back(id);
        }
    }
    // What the scope takes besides the chosen ids: a guild's channels, the direct messages, or
    // without a choice everything, "all" as its options say.
    const auto inScope = [&](const archive::ArchivedChannelRow& row) {
        const bool direct = row.guildId == discord::DM_GUILD_ID;
        if (scope.scope == "guild") {
            // A "guild" scope without a guildId takes no rows.
            return scope.guildId && row.guildId == *scope.guildId && !isThread(row);
        }
        if (scope.scope == "dm") {
            return direct;
        }
        if (scope.scope == "all") {
            return direct ? scope.includeDms : scope.includeGuilds;
        }
        // Any other scope, "channels" included, takes every row only when no id was given, and
        // nothing otherwise.
        return ids.empty();
    };
    for (const archive::ArchivedChannelRow& row : rows) {
        if (inScope(row)) {
            choose(row);
        }
    }
    // The thread pass runs only for narrowed exports. Under "all", and when no ids were given,
    // rows are taken by the scope alone, threads included.
    const bool narrowed = !ids.empty() || scope.scope == "guild" || scope.scope == "dm";
    if (narrowed && threads != discord::ThreadInclusion::None) {
        for (const archive::ArchivedChannelRow& row : rows) {
            // A thread comes along when its parentId equals the id of any row chosen so far, such
            // as a channel picked by id or one of a guild's channels.
            const bool underChosen = std::any_of(
                chosen.begin(), chosen.end(), [&](const auto* parent) { return row.parentId == parent->id; });
            if (isThread(row) && underChosen) {
                choose(row);
            }
        }
    }
    // Records follow the order of first choice: typed ids, then scope rows, then threads.
    for (const archive::ArchivedChannelRow* row : chosen) {
        selection.channels.push_back(recordOf(*row));
    }
    return selection;
}

}  // namespace sw::exporter
