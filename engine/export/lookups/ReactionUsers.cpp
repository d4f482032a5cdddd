#include <algorithm>
#include <cstdio>

#include "engine/discord/CdnAddresses.h"
#include "engine/export/lookups/MessageLookups.h"

namespace sw::exporter {

namespace {

std::string paddedDiscriminator(const std::optional<std::string>& discriminator) {
    if (!discriminator) {
        return "0000";
    }
    return std::string(discriminator->size() < 4 ? 4 - discriminator->size() : 0, '0') + *discriminator;
}

// "#RRGGBB" of the highest-positioned role of the member that has a colour.
std::optional<std::string> roleColor(const model::Member& member, const RolesMap* roles) {
    if (roles == nullptr) {
        return std::nullopt;
    }
    std::vector<const model::Role*> held;
    for (const std::string& id : member.roles) {
        if (auto found = roles->find(id); found != roles->end()) {
            held.push_back(&found->second);
        }
    }
    std::stable_sort(held.begin(), held.end(), [](const model::Role* a, const model::Role* b) {
        return a->position.value_or(0) > b->position.value_or(0);
    });
    for (const model::Role* role : held) {
        if (role->color.value_or(0) != 0) {
            char text[8];
            std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(*role->color & 0xFFFFFF));
            return std::string(text);
        }
    }
    return std::nullopt;
}

}  // namespace

void MessageLookups::readReactionUsers(model::Message& message) {
    for (model::Reaction& reaction : message.reactions) {
        const std::optional<std::vector<model::User>> listed =
            orNothing([&] { return api_.reactionUsers(context_.channel.id, message.id, reaction.emoji); });
        if (!listed) {
            continue;
        }
        std::vector<model::ReactionUser> users;
        for (const model::User& user : *listed) {
            const model::Member* member = nullptr;
            if (auto cached = context_.membersCache.find(user.id);
                cached != context_.membersCache.end() && cached->second) {
                member = &*cached->second;
            }
            model::ReactionUser record;
            record.id = user.id;
            record.name = user.username.value_or("");
            record.discriminator = paddedDiscriminator(user.discriminator);
            if (member != nullptr && member->nick) {
                record.nickname = *member->nick;
            } else {
                record.nickname = user.global_name ? *user.global_name : user.username.value_or("");
            }
            record.color = member != nullptr ? roleColor(*member, context_.rolesMap()) : std::nullopt;
            record.isBot = user.bot.value_or(false);
            record.avatarUrl = discord::getUserAvatarUrl(context_.endpoints, user.id, user.avatar,
                                                         context_.guildIdForMembers(),
                                                         member != nullptr ? member->avatar : std::nullopt)
                                   .value_or(discord::getDefaultAvatarUrl(context_.endpoints, user.id));
            users.push_back(std::move(record));
        }
        reaction.users = std::move(users);
    }
}

}  // namespace sw::exporter
