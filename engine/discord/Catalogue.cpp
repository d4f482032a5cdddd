#include "engine/discord/Catalogue.h"

#include <algorithm>

#include "engine/discord/ApiReader.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/discord/DiscordApiError.h"
#include "engine/discord/DiscordObjects.h"
#include "engine/discord/RateLimiter.h"
#include "engine/discord/TransportError.h"
#include "engine/text/JsWhitespace.h"

namespace sw::discord {

namespace json = boost::json;

namespace {

std::optional<GuildRecord> guildRecord(const ApiContext& context, const json::value& value) {
    const json::object* guild = value.if_object();
    if (guild == nullptr) {
        return std::nullopt;
    }
    const auto id = idField(*guild, "id");
    const auto name = textField(*guild, "name");
    if (!id || !name) {
        return std::nullopt;
    }
    GuildRecord record{*id, *name, std::nullopt};
    if (const auto icon = textField(*guild, "icon"); icon && !icon->empty()) {
        const std::string_view extension = icon->starts_with("a_") ? "gif" : "png";
        record.iconUrl = context.endpoints.cdn + "/icons/" + *id + "/" + *icon + "." +
                         std::string(extension) + "?size=128";
    }
    return record;
}

// The recipients' names sorted by id as text, or the channel's own name when it has one.
std::string directMessageName(const json::object& channel, const std::string& id) {
    if (const auto name = textField(channel, "name"); name && !name->empty()) {
        return *name;
    }
    std::vector<std::pair<std::string, std::string>> recipients;
    if (const json::value* list = channel.if_contains("recipients"); list != nullptr && list->is_array()) {
        for (const json::value& entry : list->as_array()) {
            const json::object* user = entry.if_object();
            if (user == nullptr) {
                continue;
            }
            auto name = textField(*user, "global_name");
            if (!name || name->empty()) {
                name = textField(*user, "username");
            }
            recipients.emplace_back(textField(*user, "id").value_or(""), name.value_or(""));
        }
    }
    std::ranges::stable_sort(recipients, {}, &std::pair<std::string, std::string>::first);
    std::string joined;
    for (const auto& [userId, name] : recipients) {
        if (!joined.empty()) {
            joined += ", ";
        }
        joined += name;
    }
    return joined.empty() ? id : joined;
}

std::optional<ChannelRecord> directMessageRecord(const json::value& value) {
    auto record = guildChannelRecord(value, std::string(DM_GUILD_ID), std::string(DM_GUILD_NAME));
    if (!record) {
        return std::nullopt;
    }
    // Direct messages have no parent, position, topic or age flag of their own in the catalogue.
    record->name = directMessageName(value.as_object(), record->id);
    record->parentId.reset();
    record->position = 0;
    record->topic.reset();
    record->nsfw.reset();
    return record;
}

// One guild's channel list. A 429 is waited out and asked again a few times: without that, a
// user with many guilds would silently lose the channels of every guild read while limited.
std::optional<json::array> readGuildChannels(const ApiContext& context, const std::string& token,
                                             const std::string& guildId) {
    for (int attempt = 0;; ++attempt) {
        try {
            return fetchGuildChannels(context, token, guildId);
        } catch (const DiscordApiError& error) {
            if (error.status() != 429 || attempt >= CATALOGUE_RATE_LIMIT_RETRIES) {
                return std::nullopt;
            }
            context.clock.sleepFor(RateLimiter::boundedWait(error.retryAfter().value_or(1.0) + 1.0));
        } catch (const TransportError&) {
            return std::nullopt;
        }
    }
}

std::string errorText(const std::exception& error) {
    return error.what();
}

}  // namespace

ConnectionResult connectWithToken(const ApiContext& context, std::string_view token, TokenKind tokenKind,
                                  std::string_view previousToken) {
    ConnectionResult result;
    const std::string trimmed(text::trimJsWhitespace(token));
    if (trimmed.empty()) {
        result.error = std::string(EMPTY_TOKEN_ERROR);
        return result;
    }
    // A token is sent as a header value: control characters (a pasted line break, say) cannot go
    // out and would only fail later with a transport message.
    if (std::ranges::any_of(trimmed,
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        result.error = std::string(MALFORMED_TOKEN_ERROR);
        return result;
    }
    if (!previousToken.empty() && previousToken != trimmed) {
        DiscordApiClient::clearForToken(previousToken);
    }

    try {
        result.account = fetchMe(context, trimmed);
    } catch (const std::exception& error) {
        result.error = errorText(error);
        result.writes.connected = false;
        return result;
    }
    StoreWrites& writes = result.writes;
    writes.token = trimmed;
    writes.tokenType = tokenKind;
    writes.accountName = result.account->globalName && !result.account->globalName->empty()
                             ? *result.account->globalName
                             : result.account->username;
    writes.accountTag = result.account->discriminator;

    json::array guildObjects;
    try {
        guildObjects = fetchGuilds(context, trimmed);
    } catch (const std::exception& error) {
        result.error = errorText(error);
        writes.connected = false;
        return result;
    }

    std::vector<GuildRecord> guilds;
    std::vector<ChannelRecord> channels;
    for (const json::value& object : guildObjects) {
        auto guild = guildRecord(context, object);
        if (!guild) {
            continue;
        }
        if (auto list = readGuildChannels(context, trimmed, guild->id)) {
            for (const json::value& channel : *list) {
                if (auto record = guildChannelRecord(channel, guild->id, guild->name)) {
                    channels.push_back(std::move(*record));
                }
            }
        }
        guilds.push_back(std::move(*guild));
    }

    fillParentNames(channels);

    try {
        for (const json::value& object : fetchDirectChannels(context, trimmed)) {
            if (auto record = directMessageRecord(object)) {
                channels.push_back(std::move(*record));
            }
        }
    } catch (const std::exception&) {
        // The catalogue simply has no direct messages.
    }

    writes.connected = true;
    writes.guilds = std::move(guilds);
    writes.channels = std::move(channels);
    writes.clearSelection = true;
    result.ok = true;
    return result;
}

}  // namespace sw::discord
