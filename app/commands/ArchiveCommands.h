#pragma once

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// The Archive view's commands. `path` names an archive: its .sqlite file, or the export folder that
// holds archive.sqlite ("~" is the home folder). An archive that cannot be used (missing, not an
// archive, damaged, newer, locked) fails with the archive's own message.
//
// archive_open {path}: the archive's file and folder and what it holds: {file, folder, messageCount,
// guilds: [{id, name, iconUrl, messageCount, categories: [{id, name, channels: [{id, type, name,
// messageCount, firstTimestamp, lastTimestamp, threads: [channel…]}]}]}]}, guilds by name, direct
// messages ("0") last.
// archive_search {path, query, guildIds?, channelIds?, limit?}: the messages the filter language keeps,
// newest first (limit 50 by default, at most ARCHIVE_SEARCH_LIMIT): {hits: [{id, timestamp,
// guildId, guildName, channelId, channelName, authorName, text}], words: the texts to mark}; a query
// that cannot be read answers {hits: [], words: [], queryError: its catalogue entry}.
// archive_open_message {path, channelId, messageId, sitePath?}: opens the HTML document exported
// beside the archive that holds the message, else the page of the archive's site in sitePath that
// holds it, at the message, in the system's browser: {found, file, opened, inSite}; found is false
// when no such page is there, opened false when the browser could not be started.
// archive_build_site {path, outputPath, locale?}: writes the archive's site into outputPath (an
// empty or new folder, or an earlier site, which it replaces) and answers {folder, index}; its
// progress goes to the page as ARCHIVE_SITE_PROGRESS_EVENT {fraction, channelsDone, channelsTotal}.
// One site is built at a time; a failure or a cancel leaves the folder as it was and fails with
// the site's own message (rest.cancelled for a cancel).
// archive_site_cancel {}: stops the site being built.
// archive_open_site {path}: opens the index of the site in the folder: {found, file, opened}.
void registerArchiveCommands(CommandTable& table, const AppServices& services);

inline constexpr std::size_t ARCHIVE_SEARCH_LIMIT = 500;
inline constexpr std::string_view ARCHIVE_SITE_PROGRESS_EVENT = "archive_site_progress";

}  // namespace sw::app
