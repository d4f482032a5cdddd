#pragma once

#include <string>
#include <vector>

#include "engine/archive/ArchiveReader.h"
#include "engine/discord/ChannelRecord.h"
#include "engine/discord/ChannelResolution.h"
#include "engine/discord/ThreadInclusion.h"

namespace sw::exporter {

// The channels an export from an archive covers, as records named like Discord's catalogue names
// them, and the typed ids the archive does not hold.
struct ArchiveChannels {
    std::vector<discord::ChannelRecord> channels;
    std::vector<std::string> missingIds;
};

// Narrows the archive's channels as an export from Discord narrows a catalogue: the selected
// channels and typed ids (a category's id stands for its channels), a guild's channels ("guild"),
// the direct messages ("dm"), the guilds' and direct messages' channels and threads as "all" says,
// or, without any of them, every channel and thread the archive holds. Threads of the chosen
// channels and guilds come along when threads are included.
ArchiveChannels selectArchiveChannels(const std::vector<archive::ArchivedChannelRow>& rows,
                                      const std::vector<discord::ChannelRecord>& selected,
                                      const discord::ExportScope& scope, discord::ThreadInclusion threads);

}  // namespace sw::exporter
