/*
 * Builds the resolve.* messages that channel resolution records for skipped channels, categories
 * and guilds. Each takes the id or name to fill in, and the two unreachable warnings also nest the
 * failure's own message as the reason.
 */
#pragma once

#include <string>
#include <string_view>

#include "engine/discord/ChannelType.h"
#include "engine/messages/Message.h"

namespace sw::discord {

// The warnings of channel resolution, as the user reads them after an export.

inline messages::Message channelUnreachableWarning(std::string_view id, messages::Message reason) {
    // The reason message is nested whole, so the user reads why the channel failed next to its id.
    return messages::Message("resolve.channelUnreachable",
                             {{"id", std::string(id)}, {"reason", std::move(reason)}});
}

inline messages::Message categoryOutsideGuildWarning(std::string_view id) {
    return messages::Message("resolve.categoryOutsideGuild", {{"id", std::string(id)}});
}

inline messages::Message emptyCategoryWarning(std::string_view name) {
    return messages::Message("resolve.emptyCategory", {{"name", std::string(name)}});
}

// A forum or media channel (`type`), whose posts are threads.
inline messages::Message forumNotExportableWarning(std::string_view name, int type) {
    // Only the media channel type gets its own key; every other type, forum included, gets the
    // forum wording.
    return messages::Message(type == static_cast<int>(ChannelType::GuildMedia)
                                 ? "resolve.mediaChannelNotExportable"
                                 : "resolve.forumNotExportable",
                             {{"name", std::string(name)}});
}

inline messages::Message guildUnreachableWarning(std::string_view guildId, messages::Message reason) {
    return messages::Message("resolve.guildUnreachable",
                             {{"id", std::string(guildId)}, {"reason", std::move(reason)}});
}

}  // namespace sw::discord
