#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/ApiContext.h"
#include "engine/discord/Cancellation.h"
#include "engine/discord/ChannelRecord.h"
#include "engine/discord/RateLimitPreference.h"
#include "engine/discord/ThreadInclusion.h"
#include "engine/discord/TokenKind.h"
#include "engine/messages/Message.h"

namespace sw::discord {

// Turning the user's choice into the flat list of channels an export runs one job each for.

// Which channels an export covers besides the typed ids.
struct ExportScope {
    // "channels" (the selection; also anything unknown), "guild", "all" or "dm".
    std::string scope = "channels";
    std::optional<std::string> guildId;  // for "guild"
    bool includeGuilds = true;           // for "all"
    bool includeDms = true;              // for "all"
    bool includeVoice = false;           // for "all"
    std::string manualChannelIds;        // the typed ids text, any scope
};

// Channels to export, the forums whose posts thread discovery looks for, and the warnings met,
// in order.
struct Resolution {
    std::vector<ChannelRecord> channels;
    // Forums met while threads are included: never exported themselves, but parents for thread
    // discovery (their posts are threads). Always empty when threads are not included.
    std::vector<ChannelRecord> forums;
    std::vector<messages::Message> warnings;
};

// The typed text split at white space, commas and semicolons; the pieces of 15 to 25 decimal
// digits, each once, in order of first appearance. Everything else is dropped silently.
std::vector<std::string> parseIdList(std::string_view text);

// The starting list of a scope: the selection ("channels", and "guild" without a guild id), a
// guild's catalogue channels that are neither categories nor forums, everything ("all", per its
// options), or the direct messages ("dm"). Forums among the selection are kept: the caller decides
// what they become (see resolveExportChannels).
std::vector<ChannelRecord> resolveScopeChannels(const ExportScope& scope,
                                                const std::vector<ChannelRecord>& catalogue,
                                                const std::vector<ChannelRecord>& selected);

// Resolves typed ids in order, each once: catalogue channels as they are; anything else read from
// Discord (one attempt). A category expands into its exportable children; a forum is refused
// with a warning unless threads are included, when it becomes a thread-discovery parent. Every
// failed read is a warning.
Resolution resolveManualChannels(const ApiContext& context, const std::string& token,
                                 const std::vector<std::string>& ids,
                                 const std::vector<ChannelRecord>& catalogue, bool threadsIncluded = false);

// The exportable channels of one guild: from the catalogue when it holds that guild, else read
// from Discord. A failed read gives no channels and a warning. With threads included, the
// guild's forums are returned as thread-discovery parents.
Resolution resolveGuildChannels(const ApiContext& context, const std::string& token,
                                const std::string& guildId, const std::vector<ChannelRecord>& catalogue,
                                bool threadsIncluded = false);

// Everything thread discovery needs beyond the channels.
struct ThreadSearch {
    std::string token;
    TokenKind tokenKind = TokenKind::User;
    RateLimitPreference preference = RateLimitPreference::Optimal;
    bool includeArchived = false;
    std::string startSnowflake;  // empty: no start bound (user tokens stop their listing there)
    std::string endSnowflake;    // empty: no end bound (bot tokens page archives from there)
    const Cancellation* cancellation = nullptr;
};

// The threads under `parents` (channels and forums), found through the token's shared resilient
// client: for bots the guilds' active listings and the channels' archived public (and, for
// channels, private) listings; for users the thread search. Records carry `id`, `name`, `type`,
// `parentId`, `parentName`, `guildId` and `guildName`. Never fails: a failing listing adds
// nothing. Raises OperationCancelled only when the search's cancellation fires.
std::vector<ChannelRecord> fetchThreads(const std::shared_ptr<const ApiContext>& context,
                                        const std::vector<ChannelRecord>& parents,
                                        const ThreadSearch& search);

// What the export runner asks for: the whole resolution of one export.
struct ExportChannelsRequest {
    std::string token;
    TokenKind tokenKind = TokenKind::User;
    RateLimitPreference preference = RateLimitPreference::Optimal;
    ExportScope scope;
    std::vector<ChannelRecord> catalogue;
    std::vector<ChannelRecord> selected;
    ThreadInclusion threads = ThreadInclusion::None;
    std::string afterSnowflake;   // empty: no lower bound
    std::string beforeSnowflake;  // empty: no upper bound
    const Cancellation* cancellation = nullptr;
};

// The runner's list: the scope's channels, then typed ids not yet in it, a guild's channels in
// place of everything for scope "guild", forums removed, then discovered threads not yet in it.
// When nothing is left and no forum could bring posts, the result holds no channels and only the
// resolve.nothingToExport warning.
Resolution resolveExportChannels(const std::shared_ptr<const ApiContext>& context,
                                 const ExportChannelsRequest& request);

}  // namespace sw::discord
