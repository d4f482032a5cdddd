#pragma once

namespace sw::discord {

// Discord's channel type numbers. Deliberately an unscoped enum: callers compare these names
// with the bare numbers found in channel objects.
enum ChannelType : int {
    GuildText = 0,
    DirectText = 1,
    GuildVoice = 2,
    GroupDirect = 3,
    GuildCategory = 4,
    GuildAnnouncement = 5,
    AnnouncementThread = 10,
    PublicThread = 11,
    PrivateThread = 12,
    GuildStageVoice = 13,
    GuildDirectory = 14,
    GuildForum = 15,
    GuildMedia = 16,
};

}  // namespace sw::discord
