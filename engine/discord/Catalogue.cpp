/*
 * Signs in with a token and builds the catalogue in one sweep. connectWithToken trims and checks
 * the token, then reads the account, the guild list, each guild's channels in turn and finally the
 * direct-message channels. One DiscordApi built for the trimmed token serves every read, and only
 * the per-guild channel read retries, and only on rate limits. guildRecord and directMessageRecord
 * turn API objects into records, skipping unusable ones. Everything gathered lands in the
 * StoreWrites of the returned ConnectionResult.
 */
#include "engine/discord/Catalogue.h"

#include <algorithm>

#include "engine/discord/CdnAddresses.h"
#include "engine/discord/DiscordApi.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/discord/RateLimiter.h"
#include "engine/discord/Snowflake.h"
#include "engine/text/JsWhitespace.h"

namespace sw::discord {

namespace {

std::optional<GuildRecord> guildRecord(const ApiContext& context, const model::Guild& guild) {
    // A guild without a Discord id or a name is left out entirely, and its channels are never
    // asked for.
    if (!isDiscordId(guild.id) || !guild.name) {
        return std::nullopt;
    }
    GuildRecord record{guild.id, *guild.name, std::nullopt};
    // An empty icon hash gives no URL, so iconUrl stays absent.
    if (guild.icon && !guild.icon->empty()) {
        record.iconUrl = guildIconUrl(context.endpoints, guild.id, *guild.icon, LIST_IMAGE_SIZE);
    }
    return record;
}

std::optional<ChannelRecord> directMessageRecord(const model::Channel& channel) {
    // Direct messages are filed under DM_GUILD_ID and DM_GUILD_NAME in place of a guild.
    auto record = channelRecord(channel, std::string(DM_GUILD_ID), std::string(DM_GUILD_NAME));
    if (!record) {
        return std::nullopt;
    }
    // Direct messages have no parent, position, topic or age flag of their own in the catalogue.
    record->name = channelDisplayName(channel);
    record->parentId.reset();
    record->position = 0;
    record->topic.reset();
    record->nsfw.reset();
    return record;
}

// One guild's channel list. A 429 is waited out and asked again a few times: without that, a
// user with many guilds would silently lose the channels of every guild read while limited.
std::optional<std::vector<model::Channel>> readGuildChannels(const ApiContext& context, const DiscordApi& api,
                                                             const std::string& guildId) {
    // attempt counts the calls made so far. With CATALOGUE_RATE_LIMIT_RETRIES at 3, guildChannels
    // runs up to four times before the guild's channels are given up.
    for (int attempt = 0;; ++attempt) {
        try {
            return api.guildChannels(guildId);
        } catch (const DiscordError& error) {
            // Any other kind of error gives up at once, and connectWithToken still lists the guild
            // without channels.
            if (error.kind() != DiscordErrorKind::RateLimited || attempt >= CATALOGUE_RATE_LIMIT_RETRIES) {
                return std::nullopt;
            }
            // Passes retry-after plus one, or 2 when Discord gave none, to boundedWait. A
            // retry-after of 0.5 gives 1.5.
            context.clock.sleepFor(RateLimiter::boundedWait(error.retryAfter().value_or(1.0) + 1.0));
        }
    }
}

}  // namespace

ConnectionResult connectWithToken(const ApiContext& context, std::string_view token, TokenKind tokenKind,
                                  std::string_view previousToken, const ConnectProgress& onProgress) {
    ConnectionResult result;
    // Surrounding whitespace is trimmed by JavaScript's rules before any check, so a blank paste
    // counts as empty.
    const std::string trimmed(text::trimJsWhitespace(token));
    if (trimmed.empty()) {
        result.error = messages::Message("signIn.emptyToken");
        return result;
    }
    // A token is sent as a header value: control characters (a pasted line break, say) cannot go
    // out and would only fail later with a transport message.
    if (std::ranges::any_of(trimmed,
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        result.error = messages::Message("signIn.malformedToken");
        return result;
    }
    // Switching to another token drops the old token's shared clients, while re-entering the same
    // token keeps them.
    if (!previousToken.empty() && previousToken != trimmed) {
        DiscordApiClient::clearForToken(previousToken);
    }

    const DiscordApi api = DiscordApi::once(context, trimmed);
    try {
        result.account = api.account();
    } catch (const DiscordError& error) {
        result.error = error.message();
        // Only connected = false goes out, so the token and account fields keep what the store
        // held.
        result.writes.connected = false;
        return result;
    }
    StoreWrites& writes = result.writes;
    writes.token = trimmed;
    writes.tokenType = tokenKind;
    // An empty global name counts as none, so the user name is shown instead.
    writes.accountName = result.account->globalName && !result.account->globalName->empty()
                             ? *result.account->globalName
                             : result.account->username;
    writes.accountTag = result.account->discriminator;

    std::vector<model::Guild> guildObjects;
    try {
        guildObjects = api.guilds();
    } catch (const DiscordError& error) {
        result.error = error.message();
        // The new token and account fields are already set, but guilds and channels stay absent,
        // so the old catalogue is kept.
        writes.connected = false;
        return result;
    }

    std::vector<GuildRecord> guilds;
    std::vector<ChannelRecord> channels;
    for (const model::Guild& object : guildObjects) {
        auto guild = guildRecord(context, object);
        if (!guild) {
            continue;
        }
        // A guild whose channels could not be read is still added, with no channels.
        if (auto list = readGuildChannels(context, api, guild->id)) {
            for (const model::Channel& channel : *list) {
                if (auto record = channelRecord(channel, guild->id, guild->name)) {
                    channels.push_back(std::move(*record));
                }
            }
        }
        guilds.push_back(std::move(*guild));
        // guildsRead counts kept guilds, while guildCount includes skipped ones. With 10 guilds
        // and one skipped, the last call reports 9 of 10.
        if (onProgress) {
            onProgress(guilds.size(), guildObjects.size());
        }
    }

    // Runs on guild channels only, before any direct message is appended.
    fillParentNames(channels);

    try {
        // Direct messages come last, after every guild's channels.
        for (const model::Channel& channel : api.directChannels()) {
            if (auto record = directMessageRecord(channel)) {
                channels.push_back(std::move(*record));
            }
        }
    } catch (const DiscordError&) {
        // The catalogue simply has no direct messages.
    }

    writes.connected = true;
    writes.guilds = std::move(guilds);
    writes.channels = std::move(channels);
    // A fresh catalogue empties the selection, so no earlier selection carries over.
    writes.clearSelection = true;
    result.ok = true;
    return result;
}

}  // namespace sw::discord
