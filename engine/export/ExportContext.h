#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/discord/DirectMessages.h"
#include "engine/discord/Endpoints.h"
#include "engine/model/Channel.h"
#include "engine/model/Member.h"
#include "engine/model/Message.h"
#include "engine/model/Role.h"
#include "engine/render/markdown/MentionContext.h"
#include "engine/render/message/LocalTimeFormatter.h"

namespace sw::exporter {

// The exported channel as the job read it, with what the job adds: the name of an unnamed
// direct message (its recipients, else its id), the channel icon address and the category name.
struct ExportChannel : model::Channel {
    std::optional<std::string> iconUrl;       // "{cdn}/channel-icons/{id}/{hash}.{png|gif}?size=512"
    std::optional<std::string> categoryName;  // the parent's name, when it could be read
};

using RolesMap = std::unordered_map<std::string, model::Role>;

// The guild a channel belongs to. Direct messages belong to the pseudo-guild "0" named
// "Direct Messages" (which has no roles).
struct ExportGuild {
    std::string id;
    std::string name;
    std::optional<std::string> iconUrl;
    // Every role of the guild by id; empty when the roles read failed; absent for direct messages.
    std::optional<RolesMap> rolesMap;
};

// Turns a remote media address into the text a document shows for it (a local path, or the
// address itself when the download failed). `declaredSize` is the size Discord gives for the file
// (attachments), which the download may not exceed.
using AssetResolver =
    std::function<std::string(const std::string& url, std::optional<std::uint64_t> declaredSize)>;
// Turns a resolver's answer for `url` into the form another kind of document carries.
using AssetTextConverter = std::function<std::string(const std::string& url, const std::string& answer)>;

// Everything one channel's export knows, built by the job and read by the document writers.
// The lookup maps fill up as the job runs; the job updates them only between writer calls, so
// writers read them without locking. An entry holding nothing records a read that failed, so the
// same id is not asked for again.
struct ExportContext {
    ExportChannel channel;
    // Null when the guild read was refused: the export then shows as a direct message.
    std::optional<ExportGuild> guild;

    // Full Discord objects, as the JSON document writes them.
    std::unordered_map<std::string, std::optional<model::Member>> membersCache;
    std::unordered_map<std::string, std::optional<model::Member>> mentionedMembers;
    std::unordered_map<std::string, std::optional<model::Channel>> mentionedChannels;
    std::unordered_map<std::string, std::optional<model::Role>> mentionedRoles;
    // The same lookups in the shape the markdown renderers read; kept in step by the recorders
    // below (plus, for mentions nobody could read as a member, the user named by the message).
    // Writers pass it to render::buildMentionResolvers.
    render::MentionContext mentions;

    // The channel's newest message before the end bound; only progress reads it.
    std::optional<model::Message> lastMessage;

    std::string after;  // the bounds as given ("YYYY/MM/DD HH:MM:SS" local time)
    std::string before;
    std::string locale;  // resolved, never empty
    bool utcNormalization = false;
    bool reverseOrder = false;
    bool formatMarkdown = false;
    bool csvForSpreadsheets = false;
    std::string messageFilter;
    // For the pages of an archive site: the site's root as seen from the documents ("../"); the
    // HTML documents then carry the site's search. Empty in every other export.
    std::string archiveSiteRoot;
    discord::Endpoints endpoints;

    // Null unless media are downloaded.
    AssetResolver resolveAssetUrl;
    // Set when HTML is written together with other formats: resolveAssetUrl then answers the plain
    // form, which this turns into the HTML form.
    AssetTextConverter htmlAssetText;
    // The preamble's channel or guild icon as downloaded; absent when not downloaded.
    std::optional<std::string> guildIconUrl;

    // Built once per job from the locale and utcNormalization.
    std::shared_ptr<const render::LocalTimeFormatter> timeFormatter;

    // Short date and short time in the export's locale and zone; "" for a value that is not a date.
    std::string formatLocalTime(std::string_view value) const {
        return timeFormatter->formatLocalTime(value);
    }
    std::string formatTimeOnly(std::string_view value) const { return timeFormatter->formatTimeOnly(value); }

    // The guild's id when the export is in a real guild (member reads make sense there).
    std::optional<std::string> guildIdForMembers() const;
    // The guild's roles, or null for direct messages and when there is no guild.
    const RolesMap* rolesMap() const;
    // The member record of a user: the one the export read, else the one the message carried.
    const model::Member* memberOf(const std::string& userId, const model::Member* carried) const;

    // Lookup results. Each stores the full object and its mention form together.
    void recordMentionedMember(const std::string& userId, const std::optional<model::Member>& member);
    void recordCachedMember(const std::string& userId, const std::optional<model::Member>& member);
    void recordMentionedChannel(const std::string& channelId, const std::optional<model::Channel>& channel);
    void recordMentionedRole(const std::string& roleId, const std::optional<model::Role>& role);
    // For a mentioned user that no member read answered for (direct messages, users who left):
    // lets mentions show the user's own names instead of "Unknown".
    void recordMentionedUser(const model::User& user);
};

}  // namespace sw::exporter
