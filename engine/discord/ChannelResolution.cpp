/*
 * Turns an export request into the channels to export, the forums to search for threads, and the
 * warnings met on the way. resolveExportChannels drives the flow. It starts from
 * resolveScopeChannels and merges typed ids from parseIdList through resolveManualChannels. For a
 * guild scope, resolveGuildChannels may replace both lists. Forums are then stripped from the
 * channel list, and threads from fetchThreads are appended last. Catalogue records are used where
 * they exist; anything else is read through DiscordApi::once, and failureOf turns each
 * DiscordError into a warning instead of an exception. Most additions go through contains and
 * appendNew, which skip an id already listed.
 */
#include "engine/discord/ChannelResolution.h"

#include <algorithm>
#include <unordered_set>

#include "engine/discord/ChannelTypes.h"
#include "engine/discord/DiscordApi.h"
#include "engine/discord/ResolutionWarnings.h"
#include "engine/discord/Snowflake.h"
#include "engine/text/Ascii.h"
#include "engine/text/JsWhitespace.h"

namespace sw::discord {

namespace {

// Length bounds for a typed id: pieces shorter than 15 or longer than 25 characters are dropped by
// parseIdList.
constexpr std::size_t MIN_ID_DIGITS = 15;
constexpr std::size_t MAX_ID_DIGITS = 25;

// The fixed guild name of channels read for a guild that the catalogue lacks.
constexpr std::string_view UNCATALOGUED_GUILD_NAME = "Discord";

// A linear search by id.
bool contains(const std::vector<ChannelRecord>& list, std::string_view id) {
    return std::ranges::any_of(list, [&](const ChannelRecord& channel) { return channel.id == id; });
}

// Keeps the order of `more` and skips ids already in `list`. Repeats within `more` are skipped
// too, because each push is visible to the next check.
void appendNew(std::vector<ChannelRecord>& list, const std::vector<ChannelRecord>& more) {
    for (const ChannelRecord& channel : more) {
        if (!contains(list, channel.id)) {
            list.push_back(channel);
        }
    }
}

// Exportable channels go to `channels`; forums become thread parents when threads are
// included; every other type is dropped.
void sortExpanded(ChannelRecord channel, bool threadsIncluded, Resolution& into) {
    // Forums are tested before isNonExportable. Without threads, a forum is dropped silently here,
    // unlike addForum, which warns.
    if (isForum(channel)) {
        if (threadsIncluded) {
            into.forums.push_back(std::move(channel));
        }
    } else if (!isNonExportable(channel.type)) {
        into.channels.push_back(std::move(channel));
    }
}

// The message of a failed read, as the warning quotes it.
template <typename Read>
std::optional<messages::Message> failureOf(Read&& read) {
    // Only DiscordError becomes a message; any other exception escapes to the caller.
    try {
        read();
        return std::nullopt;
    } catch (const DiscordError& error) {
        return error.message();
    }
}

// The channel's guild, when it names one by a Discord id.
std::optional<std::string> guildOf(const model::Channel& channel) {
    return channel.guild_id && isDiscordId(*channel.guild_id) ? channel.guild_id : std::nullopt;
}

void expandCategory(const DiscordApi& api, const model::Channel& category, const std::string& id,
                    bool threadsIncluded, Resolution& result) {
    // A category with no usable guild id cannot have its siblings listed, so it only adds a
    // warning.
    const auto guildId = guildOf(category);
    if (!guildId) {
        result.warnings.push_back(categoryOutsideGuildWarning(id));
        return;
    }
    const std::string name = category.name && !category.name->empty() ? *category.name : id;
    std::vector<model::Channel> siblings;
    // The whole guild channel list is read, because children are found only through their
    // parentId.
    if (const auto failure = failureOf([&] { siblings = api.guildChannels(*guildId); })) {
        result.warnings.push_back(channelUnreachableWarning(id, *failure));
        return;
    }
    Resolution children;
    for (const model::Channel& sibling : siblings) {
        // Both the guild id and the guild name are set to the guild id here, since no catalogue
        // name is at hand.
        auto child = channelRecord(sibling, *guildId, *guildId);
        if (child && child->parentId == id) {
            child->parentName = name;
            sortExpanded(std::move(*child), threadsIncluded, children);
        }
    }
    // The warning also fires when every child was a forum dropped because threads are excluded, or
    // a non-exportable type.
    if (children.channels.empty() && children.forums.empty()) {
        result.warnings.push_back(emptyCategoryWarning(name));
    }
    // Children are merged by id, so a channel already added by an earlier typed id is not
    // repeated.
    appendNew(result.channels, children.channels);
    appendNew(result.forums, children.forums);
}

// A typed forum: a thread parent when threads are included, else a warning.
void addForum(ChannelRecord forum, bool threadsIncluded, Resolution& result) {
    // Without threads, a forum yields only a warning carrying its name and type; with threads, it
    // is added once.
    if (!threadsIncluded) {
        result.warnings.push_back(forumNotExportableWarning(forum.name, forum.type));
    } else if (!contains(result.forums, forum.id)) {
        result.forums.push_back(std::move(forum));
    }
}

}  // namespace

std::vector<std::string> parseIdList(std::string_view text) {
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    std::size_t pos = 0;
    // Walks the text piece by piece. A piece ends at a comma, a semicolon or a JavaScript
    // white-space character, which may span more than one byte.
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != ',' && text[end] != ';' &&
               text::jsWhitespaceLengthAt(text, end) == 0) {
            ++end;
        }
        const std::string_view piece = text.substr(pos, end - pos);
        // The length test runs before the digit test. Example: "123456789012345678,
        // 123456789012345678;42" gives one id: the repeat fails seen.emplace, "42" is too short,
        // and the empty piece between the comma and the space fails the length test.
        if (piece.size() >= MIN_ID_DIGITS && piece.size() <= MAX_ID_DIGITS && text::isAsciiDigits(piece) &&
            seen.emplace(piece).second) {
            ids.emplace_back(piece);
        }
        pos = end;
        if (pos < text.size()) {
            const std::size_t space = text::jsWhitespaceLengthAt(text, pos);
            // Steps over one separator: the full length of a white-space character, or one byte
            // for a comma or semicolon. A run of separators is handled one per iteration.
            pos += space != 0 ? space : 1;
        }
    }
    return ids;
}

std::vector<ChannelRecord> resolveScopeChannels(const ExportScope& scope,
                                                const std::vector<ChannelRecord>& catalogue,
                                                const std::vector<ChannelRecord>& selected) {
    std::vector<ChannelRecord> result;
    // A guild scope with no guild id falls back to the selection unchanged.
    if (scope.scope == "guild") {
        if (!scope.guildId) {
            return selected;
        }
        for (const ChannelRecord& channel : catalogue) {
            // Categories and forums are left out; resolveExportChannels adds the guild's forums
            // separately when threads are included.
            if (channel.guildId == *scope.guildId && !isCategory(channel) && !isForum(channel)) {
                result.push_back(channel);
            }
        }
        return result;
    }
    if (scope.scope == "all") {
        if (scope.includeGuilds) {
            for (const ChannelRecord& channel : catalogue) {
                if (!channel.isDirectMessage() && !isCategory(channel) && !isForum(channel)) {
                    result.push_back(channel);
                }
            }
        }
        // Guild channels come first, then direct messages, each kept in catalogue order.
        if (scope.includeDms) {
            std::ranges::copy_if(catalogue, std::back_inserter(result),
                                 [](const ChannelRecord& channel) { return channel.isDirectMessage(); });
        }
        // The voice filter runs after both additions, so it applies to direct messages as well.
        if (!scope.includeVoice) {
            std::erase_if(result, [](const ChannelRecord& channel) { return isVoice(channel); });
        }
        return result;
    }
    if (scope.scope == "dm") {
        std::ranges::copy_if(catalogue, std::back_inserter(result),
                             [](const ChannelRecord& channel) { return channel.isDirectMessage(); });
        return result;
    }
    // Scope "channels" and any unrecognised scope return the selection.
    return selected;
}

Resolution resolveManualChannels(const ApiContext& context, const std::string& token,
                                 const std::vector<std::string>& ids,
                                 const std::vector<ChannelRecord>& catalogue, bool threadsIncluded) {
    const DiscordApi api = DiscordApi::once(context, token);
    Resolution result;
    for (const std::string& id : ids) {
        // Catalogue categories are skipped in the lookup, so a typed category id is always read
        // from Discord and expanded from its guild's channel list.
        const auto known = std::ranges::find_if(catalogue, [&](const ChannelRecord& channel) {
            return channel.id == id && !isCategory(channel);
        });
        if (known != catalogue.end()) {
            if (isForum(*known)) {
                addForum(*known, threadsIncluded, result);
            } else if (!contains(result.channels, id)) {
                result.channels.push_back(*known);
            }
            continue;
        }
        model::Channel channel;
        if (const auto failure = failureOf([&] { channel = api.channel(id); })) {
            result.warnings.push_back(channelUnreachableWarning(id, *failure));
            continue;
        }
        const auto guildId = guildOf(channel);
        // A channel without a guild id is filed under the direct-message guild id and name.
        auto record = channelRecord(channel, guildId.value_or(std::string(DM_GUILD_ID)),
                                    guildId.value_or(std::string(DM_GUILD_NAME)));
        if (!record) {
            // A 2xx answer that is not a channel object with an id and a type.
            result.warnings.push_back(
                channelUnreachableWarning(id, DiscordError(DiscordErrorKind::Malformed, 200).message()));
            continue;
        }
        if (isCategory(*record)) {
            // Expansion takes the raw model channel, whose guild_id expandCategory needs in order
            // to list siblings.
            expandCategory(api, channel, id, threadsIncluded, result);
        } else if (isForum(*record)) {
            addForum(std::move(*record), threadsIncluded, result);
        } else if (!contains(result.channels, id)) {
            result.channels.push_back(std::move(*record));
        }
    }
    return result;
}

Resolution resolveGuildChannels(const ApiContext& context, const std::string& token,
                                const std::string& guildId, const std::vector<ChannelRecord>& catalogue,
                                bool threadsIncluded) {
    Resolution result;
    // A single catalogue channel of the guild is enough to use the catalogue, so Discord is not
    // asked even if the catalogue holds only part of that guild.
    if (std::ranges::any_of(catalogue,
                            [&](const ChannelRecord& channel) { return channel.guildId == guildId; })) {
        for (const ChannelRecord& channel : catalogue) {
            if (channel.guildId == guildId) {
                sortExpanded(channel, threadsIncluded, result);
            }
        }
        return result;
    }
    std::vector<model::Channel> list;
    // A failed read gives an empty result carrying only a guild warning.
    if (const auto failure =
            failureOf([&] { list = DiscordApi::once(context, token).guildChannels(guildId); })) {
        result.warnings.push_back(guildUnreachableWarning(guildId, *failure));
        return result;
    }
    std::vector<ChannelRecord> read;
    for (const model::Channel& object : list) {
        if (auto channel = channelRecord(object, guildId, std::string(UNCATALOGUED_GUILD_NAME))) {
            read.push_back(std::move(*channel));
        }
    }
    // Parent names are filled before sorting, while every read channel, categories included, is
    // still in the list to be looked up.
    fillParentNames(read);
    for (ChannelRecord& channel : read) {
        sortExpanded(std::move(channel), threadsIncluded, result);
    }
    return result;
}

Resolution resolveExportChannels(const std::shared_ptr<const ApiContext>& context,
                                 const ExportChannelsRequest& request) {
    // Any value other than None counts as including threads; only All also asks for archived ones.
    const bool threadsIncluded = request.threads != ThreadInclusion::None;
    const ExportScope& scope = request.scope;
    Resolution result;
    result.channels = resolveScopeChannels(scope, request.catalogue, request.selected);
    if (threadsIncluded) {
        // Forums of an expanded guild are thread parents too.
        const bool wholeGuild = scope.scope == "guild" && scope.guildId;
        const bool everyGuild = scope.scope == "all" && scope.includeGuilds;
        for (const ChannelRecord& channel : request.catalogue) {
            if (isForum(channel) && ((wholeGuild && channel.guildId == *scope.guildId) ||
                                     (everyGuild && !channel.isDirectMessage()))) {
                result.forums.push_back(channel);
            }
        }
    }

    const std::vector<std::string> ids = parseIdList(scope.manualChannelIds);
    // Typed ids merge after the scope list, so scope channels keep their place and an already
    // listed id is skipped; typed-id warnings follow any earlier ones.
    if (!ids.empty()) {
        Resolution typed =
            resolveManualChannels(*context, request.token, ids, request.catalogue, threadsIncluded);
        result.warnings.insert(result.warnings.end(), typed.warnings.begin(), typed.warnings.end());
        appendNew(result.channels, typed.channels);
        appendNew(result.forums, typed.forums);
    }

    if (scope.scope == "guild" && scope.guildId) {
        Resolution guild =
            resolveGuildChannels(*context, request.token, *scope.guildId, request.catalogue, threadsIncluded);
        result.warnings.insert(result.warnings.end(), guild.warnings.begin(), guild.warnings.end());
        // The guild's own resolution replaces both lists, including typed-id channels merged
        // above, but only when it found channels; its warnings are kept either way.
        if (!guild.channels.empty()) {
            result.channels = std::move(guild.channels);
            result.forums = std::move(guild.forums);
        }
    }

    // Forums are never exported themselves; with threads included their posts are.
    std::vector<ChannelRecord> selectedForums;
    // Forums still in the channel list, from the selection or typed ids, are moved out: into the
    // forum parents with threads, or discarded without.
    std::ranges::copy_if(result.channels, std::back_inserter(selectedForums), isForum);
    std::erase_if(result.channels, isForum);
    if (threadsIncluded) {
        appendNew(result.forums, selectedForums);
    } else {
        result.forums.clear();
    }

    // The warnings met on the way say why nothing is left (an unknown id, a forum).
    const auto nothingToExport = [&result] {
        Resolution empty;
        empty.warnings = std::move(result.warnings);
        empty.warnings.emplace_back("resolve.nothingToExport");
        return empty;
    };
    if (result.channels.empty() && result.forums.empty()) {
        return nothingToExport();
    }
    if (threadsIncluded) {
        // Thread discovery searches under both the exported channels and the forums.
        std::vector<ChannelRecord> parents = result.channels;
        parents.insert(parents.end(), result.forums.begin(), result.forums.end());
        ThreadSearch search;
        search.token = request.token;
        search.tokenKind = request.tokenKind;
        search.preference = request.preference;
        search.includeArchived = request.threads == ThreadInclusion::All;
        search.startSnowflake = request.afterSnowflake;
        search.endSnowflake = request.beforeSnowflake;
        search.cancellation = request.cancellation;
        // fetchThreads adds nothing for a failing listing but can raise OperationCancelled, which
        // passes through here.
        appendNew(result.channels, fetchThreads(context, parents, search));
    }
    // A request of forums only, where no thread was found, ends with nothing to export.
    if (result.channels.empty()) {
        return nothingToExport();
    }
    return result;
}

}  // namespace sw::discord
