#pragma once

#include <array>

#include "engine/discord/ChannelRecord.h"
#include "engine/discord/ChannelType.h"

namespace sw::discord {

// The channel types left out when a category or a whole guild is expanded into channels to
// export; thread discovery finds no threads under them either (forums aside: their posts are
// threads, see fetchThreads). A voice channel typed by its own id is still exported.
inline constexpr std::array<int, 5> NON_EXPORTABLE = {GuildCategory, GuildForum, GuildVoice, GuildStageVoice,
                                                      GuildDirectory};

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

inline bool isForum(const ChannelRecord& channel) {
    return channel.type == GuildForum;
}

inline bool isVoice(const ChannelRecord& channel) {
    return channel.type == GuildVoice || channel.type == GuildStageVoice;
}

}  // namespace sw::discord
