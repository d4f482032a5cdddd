/*
 * Keeps the context's lookups of members, channels and roles in step with the reduced mention
 * forms the renderer reads. Each record method writes the full model into the context's own map
 * and a render::Mention entry into `mentions`. An absent result is kept as an empty entry.
 * memberOf reads the cache before the member a message carries.
 */
#include "engine/export/ExportContext.h"

namespace sw::exporter {

namespace {

render::MentionUser mentionUser(const model::User& user) {
    return {user.global_name, user.username};
}

std::optional<render::MentionMember> mentionMember(const std::optional<model::Member>& member) {
    if (!member) {
        return std::nullopt;
    }
    render::MentionMember mention;
    mention.nick = member->nick;
    if (member->user) {
        mention.user = mentionUser(*member->user);
    }
    return mention;
}

}  // namespace

std::optional<std::string> ExportContext::guildIdForMembers() const {
    // A missing guild, an empty id or the direct-message guild id all mean there is no guild to
    // read members from.
    if (!guild || guild->id.empty() || guild->id == discord::DM_GUILD_ID) {
        return std::nullopt;
    }
    return guild->id;
}

const RolesMap* ExportContext::rolesMap() const {
    return guild && guild->rolesMap ? &*guild->rolesMap : nullptr;
}

// An empty cached entry falls back to `carried`, so a failed lookup never hides the member a
// message brings with it.
const model::Member* ExportContext::memberOf(const std::string& userId, const model::Member* carried) const {
    auto found = membersCache.find(userId);
    if (found != membersCache.end() && found->second) {
        return &*found->second;
    }
    return carried;
}

void ExportContext::recordMentionedMember(const std::string& userId,
                                          const std::optional<model::Member>& member) {
    mentionedMembers[userId] = member;
    mentions.mentionedMembers[userId] = mentionMember(member);
    // Only a found member enters membersCache; an absent one is kept just as an empty mention
    // entry.
    if (member) {
        membersCache[userId] = member;
        mentions.membersCache[userId] = mentionMember(member);
    }
}

void ExportContext::recordCachedMember(const std::string& userId,
                                       const std::optional<model::Member>& member) {
    membersCache[userId] = member;
    mentions.membersCache[userId] = mentionMember(member);
}

void ExportContext::recordMentionedChannel(const std::string& channelId,
                                           const std::optional<model::Channel>& mentioned) {
    mentionedChannels[channelId] = mentioned;
    if (mentioned) {
        mentions.mentionedChannels[channelId] = render::MentionChannel{
            mentioned->name.value_or(""), static_cast<int>(mentioned->type.value_or(0))};
    } else {
        mentions.mentionedChannels[channelId] = std::nullopt;
    }
}

void ExportContext::recordMentionedRole(const std::string& roleId, const std::optional<model::Role>& role) {
    mentionedRoles[roleId] = role;
    if (role) {
        mentions.mentionedRoles[roleId] = render::MentionRole{
            role->name.value_or(""), static_cast<std::uint32_t>(role->color.value_or(0) & 0xFFFFFF)};
    } else {
        mentions.mentionedRoles[roleId] = std::nullopt;
    }
}

void ExportContext::recordMentionedUser(const model::User& user) {
    auto known = [&](const auto& map) {
        auto found = map.find(user.id);
        return found != map.end() && found->second;
    };
    // A user already known with member details keeps them. Otherwise the stored entry has no nick
    // and holds only the user's names.
    if (known(mentions.mentionedMembers) || known(mentions.membersCache)) {
        return;
    }
    render::MentionMember member;
    member.user = mentionUser(user);
    mentions.mentionedMembers[user.id] = member;
}

}  // namespace sw::exporter
