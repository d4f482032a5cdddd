#pragma once

#include <array>

#include "engine/discord/ChannelRecord.h"
#include "engine/discord/ChannelType.h"

namespace sw::discord {

// The channel types left out when a category or a whole guild is expanded into channels to
// export; thread discovery finds no threads under them either (forums and media channels aside:
// their posts are threads, see fetchThreads). A voice channel typed by its own id is still exported.
inline constexpr std::array<int, 6> NON_EXPORTABLE = {GuildCategory, GuildForum,      GuildMedia,
                                                      GuildVoice,    GuildStageVoice, GuildDirectory};

constexpr bool isNonExportable(int type) {
    for (int excluded : NON_EXPORTABLE) {
        if (excluded == type) {
            return true;
        }
    }
    return false;
}

inline bool isCategory(const ChannelRecord& channel) {
    return channel.type == GuildCategory;
}

// A channel of posts, each a thread: a forum, or a media channel (a forum of pictures and videos).
inline bool isForum(const ChannelRecord& channel) {
    return channel.type == GuildForum || channel.type == GuildMedia;
}

inline bool isVoice(const ChannelRecord& channel) {
    return channel.type == GuildVoice || channel.type == GuildStageVoice;
}

}  // namespace sw::discord
