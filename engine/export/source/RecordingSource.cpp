/*
 * Wraps another MessageSource. Each read is forwarded first, and only once it returns is its
 * answer serialized as Discord-shaped JSON and stored under a kind and a key, so a read that
 * throws leaves nothing behind. Single records go into answers_, keyed by (kind, key), where a
 * later answer for the same key replaces the earlier one. Reaction users instead build up page by
 * page in reactionUsers_. takeAnswers drains both maps under the same mutex and turns each
 * reaction list into one JSON array, so each call returns only what arrived since the previous
 * one.
 */
#include "engine/export/source/RecordingSource.h"

#include <boost/json.hpp>

#include "engine/model/DiscordJson.h"

namespace sw::exporter {

void RecordingSource::keep(std::string_view kind, std::string key, std::string json) const {
    std::lock_guard lock(mutex_);
    // Last write wins: reading the same channel twice keeps one object, from the newer answer.
    answers_[{std::string(kind), std::move(key)}] = std::move(json);
}

void RecordingSource::keepMedia(const std::string& url, const std::string& path) {
    // The path is kept as a JSON string under the media kind, keyed by the URL.
    keep(archive::objects::MEDIA, url, boost::json::serialize(boost::json::value(path)));
}

std::vector<archive::ArchivedObject> RecordingSource::takeAnswers() {
    std::lock_guard lock(mutex_);
    std::vector<archive::ArchivedObject> taken;
    // Each json is moved out, which is why answers_ is cleared right after.
    for (auto& [id, json] : answers_) {
        taken.push_back({id.first, id.second, std::move(json)});
    }
    answers_.clear();
    for (const auto& [key, users] : reactionUsers_) {
        boost::json::array list;
        for (const model::User& user : users) {
            list.push_back(model::toDiscordJson(user));
        }
        taken.push_back({std::string(archive::objects::REACTION_USERS), key, boost::json::serialize(list)});
    }
    reactionUsers_.clear();
    return taken;
}

model::Channel RecordingSource::channel(std::string_view channelId) const {
    model::Channel channel = source_.channel(channelId);
    keep(archive::objects::CHANNEL, std::string(channelId),
         boost::json::serialize(model::toDiscordJson(channel)));
    return channel;
}

model::Guild RecordingSource::guild(std::string_view guildId) const {
    model::Guild guild = source_.guild(guildId);
    keep(archive::objects::GUILD, std::string(guildId), boost::json::serialize(model::toDiscordJson(guild)));
    return guild;
}

std::vector<model::Role> RecordingSource::roles(std::string_view guildId) const {
    std::vector<model::Role> roles = source_.roles(guildId);
    boost::json::array list;
    for (const model::Role& role : roles) {
        list.push_back(model::toDiscordJson(role));
    }
    keep(archive::objects::ROLES, std::string(guildId), boost::json::serialize(list));
    return roles;
}

model::Member RecordingSource::member(std::string_view guildId, std::string_view userId) const {
    model::Member member = source_.member(guildId, userId);
    keep(archive::objects::MEMBER, archive::objects::memberKey(guildId, userId),
         boost::json::serialize(model::toDiscordJson(member)));
    return member;
}

std::optional<discord::gateway::GatewayMembers> RecordingSource::memberBatch(
    const std::string& guildId, const std::vector<std::string>& userIds) const {
    std::optional<discord::gateway::GatewayMembers> batch = source_.memberBatch(guildId, userIds);
    // Members without a user have no id to key them by and are not kept; nullopt from the inner
    // source is returned untouched and records nothing.
    if (batch) {
        for (const model::Member& member : batch->members) {
            if (!member.user) {
                continue;
            }
            keep(archive::objects::MEMBER, archive::objects::memberKey(guildId, member.user->id),
                 boost::json::serialize(model::toDiscordJson(member)));
        }
    }
    return batch;
}

std::vector<model::User> RecordingSource::reactionUsers(std::string_view channelId,
                                                        std::string_view messageId, const model::Emoji& emoji,
                                                        discord::DiscordApi::ReactionType type,
                                                        std::string_view after) const {
    std::vector<model::User> users = source_.reactionUsers(channelId, messageId, emoji, type, after);
    // Normal and burst reactions of the same emoji get different keys.
    const std::string key =
        archive::objects::reactionKey(messageId, emoji, type == discord::DiscordApi::ReactionType::Burst);
    std::lock_guard lock(mutex_);
    std::vector<model::User>& listed = reactionUsers_[key];
    // An empty cursor starts a fresh listing, so pages gathered by an earlier listing of the same
    // reaction are dropped instead of duplicated; later pages are appended in the order they are
    // read.
    if (after.empty()) {
        listed.clear();
    }
    listed.insert(listed.end(), users.begin(), users.end());
    return users;
}

model::Invite RecordingSource::invite(std::string_view code) const {
    model::Invite invite = source_.invite(code);
    keep(archive::objects::INVITE, std::string(code), boost::json::serialize(model::toDiscordJson(invite)));
    return invite;
}

}  // namespace sw::exporter
