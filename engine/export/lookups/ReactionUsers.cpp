/*
 * Collects every user of each reaction of a message by paging the source, normal users then burst
 * users, and turns each into a record that takes nickname, role colour and avatar from the
 * context's cached member. A reaction whose reads fail before any user is collected keeps its
 * users unset. Otherwise what was collected stays, even when a later page fails.
 */
#include <algorithm>
#include <cstdio>

#include "engine/discord/CdnAddresses.h"
#include "engine/export/lookups/MessageLookups.h"
#include "engine/model/Snowflake.h"

namespace sw::exporter {

namespace {

std::string paddedDiscriminator(const std::optional<std::string>& discriminator) {
    if (!discriminator) {
        return "0000";
    }
    // "7" becomes "0007", a missing value "0000", and a value of four or more characters stays as
    // it is.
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
    // Higher positions come first, a missing position counting as 0; stable_sort keeps the
    // member's order among equal positions.
    std::stable_sort(held.begin(), held.end(), [](const model::Role* a, const model::Role* b) {
        return a->position.value_or(0) > b->position.value_or(0);
    });
    for (const model::Role* role : held) {
        // A colour of 0 or none is skipped, so the highest role that has a colour decides.
        if (role->color.value_or(0) != 0) {
            char text[8];
            // Only the low 24 bits print: 0x3498DB gives "#3498DB".
            std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(*role->color & 0xFFFFFF));
            return std::string(text);
        }
    }
    return std::nullopt;
}

// Whether the user id `last` lies beyond the cursor `after` ("" is the start).
bool movesPast(const std::string& last, const std::string& after) {
    if (after.empty()) {
        // At the start, any id that parses as a snowflake counts as moving on.
        return model::snowflakeValue(last).has_value();
    }
    return model::snowflakeValue(last) && model::compareSnowflakes(last, after) > 0;
}

}  // namespace

void MessageLookups::readReactionUsers(model::Message& message) {
    using Type = discord::DiscordApi::ReactionType;
    for (model::Reaction& reaction : message.reactions) {
        std::vector<model::ReactionUser> users;
        bool failed = false;
        for (Type type : {Type::Normal, Type::Burst}) {
            // Without count details (older records) both lists are asked for; with them, only the
            // lists that hold someone.
            const std::optional<std::int64_t> expected =
                type == Type::Burst ? reaction.burstCount : reaction.normalCount;
            // A count of 0 or less skips that list without a request.
            if (expected && *expected <= 0) {
                continue;
            }
            std::string after;
            std::size_t listedOfType = 0;
            for (std::size_t page = 0; page < MAX_REACTION_USER_PAGES; ++page) {
                const std::optional<std::vector<model::User>> listed = orNothing([&] {
                    return source_.reactionUsers(context_.channel.id, message.id, reaction.emoji, type,
                                                 after);
                });
                if (!listed) {
                    // A failure marks the reaction failed only when no user of either type was
                    // collected yet.
                    failed = users.empty();
                    break;
                }
                for (const model::User& user : *listed) {
                    users.push_back(reactionUser(user, type == Type::Burst));
                }
                // listedOfType counts this type alone: with 100 users per page and an expected
                // count of 150, the second page reaches the count and ends the list.
                listedOfType += listed->size();
                // A short page is the last, and so is one that reaches the count; a page that does
                // not move past its cursor would answer the same again.
                if (listed->size() < static_cast<std::size_t>(discord::DiscordApi::REACTION_USERS_PAGE) ||
                    (expected && listedOfType >= static_cast<std::size_t>(*expected)) ||
                    !movesPast(listed->back().id, after)) {
                    break;
                }
                after = listed->back().id;
            }
            if (failed) {
                break;
            }
        }
        if (!failed) {
            reaction.users = std::move(users);
        }
    }
}

model::ReactionUser MessageLookups::reactionUser(const model::User& user, bool burst) const {
    const model::Member* member = nullptr;
    // A user cached as no member counts as none, and the record falls back to user fields.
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
        // Without a member nickname, the global name is used, then the username, then an empty
        // string.
        record.nickname = user.global_name ? *user.global_name : user.username.value_or("");
    }
    record.color = member != nullptr ? roleColor(*member, context_.rolesMap()) : std::nullopt;
    record.isBot = user.bot.value_or(false);
    // When neither a user nor a member avatar address is found, the document's default avatar for
    // the user is used.
    record.avatarUrl =
        discord::getUserAvatarUrl(context_.endpoints, user.id, user.avatar, context_.guildIdForMembers(),
                                  member != nullptr ? member->avatar : std::nullopt)
            .value_or(discord::getDocumentDefaultAvatarUrl(context_.endpoints, user.id, user.discriminator));
    record.isBurst = burst;
    return record;
}

}  // namespace sw::exporter
