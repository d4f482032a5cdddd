/*
 * Finds the channel, role and user mentions a message renders in its text, embeds, reply preview
 * and forwarded messages, then reads what the export context does not know yet and records it
 * there. Channel reads and one batch of member reads run side by side through runAll; roles come
 * from the context's roles map. mentionedUserIds also serves readPageMembers, so both choose the
 * same users.
 */
#include <algorithm>

#include "engine/export/lookups/MessageLookups.h"
#include "engine/text/Ascii.h"

namespace sw::exporter {

namespace {

// Ids in first-seen order, each once.
struct MentionedIds {
    std::vector<std::string> channels;
    std::vector<std::string> roles;
    std::vector<std::string> users;
};

void addOnce(std::vector<std::string>& ids, std::string id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(std::move(id));
    }
}

// The digits of a mention that starts at `pos` with `prefix`, an optional "!" when allowed, and
// ends with ">"; "" when the text there is not one.
std::string mentionDigits(std::string_view content, std::size_t pos, std::string_view prefix, bool bang) {
    std::size_t at = pos + prefix.size();
    if (content.compare(pos, prefix.size(), prefix) != 0) {
        return {};
    }
    // Only channel and user mentions accept the "!", so "<#!5>" and "<@!5>" give "5" but "<@&!5>"
    // gives nothing.
    if (bang && at < content.size() && content[at] == '!') {
        ++at;
    }
    const std::size_t digits = at;
    while (at < content.size() && text::isAsciiDigit(content[at])) {
        ++at;
    }
    // At least one digit and a closing ">" are needed: "<@12>" gives "12", while "<@12" and "<@>"
    // give "".
    if (at == digits || at >= content.size() || content[at] != '>') {
        return {};
    }
    return std::string(content.substr(digits, at - digits));
}

void scanMentions(MentionedIds& ids, std::string_view content) {
    // Searching from pos + 1 finds a mention inside a broken one, as in "<<@7>".
    for (std::size_t pos = content.find('<'); pos != std::string_view::npos;
         pos = content.find('<', pos + 1)) {
        // A role mention "<@&7>" fails the user pattern as well, since "&" is no digit, so it
        // lands only in roles.
        if (std::string id = mentionDigits(content, pos, "<#", true); !id.empty()) {
            addOnce(ids.channels, std::move(id));
        } else if (std::string role = mentionDigits(content, pos, "<@&", false); !role.empty()) {
            addOnce(ids.roles, std::move(role));
        } else if (std::string user = mentionDigits(content, pos, "<@", true); !user.empty()) {
            addOnce(ids.users, std::move(user));
        }
    }
}

void scanText(MentionedIds& ids, const std::optional<std::string>& text) {
    if (text && !text->empty()) {
        scanMentions(ids, *text);
    }
}

// Everything a document renders as markdown: the text, the embeds' titles, descriptions and
// fields, and, one level down, the reply preview and the forwarded message.
void scanRendered(MentionedIds& ids, const model::Message& message, bool withNested) {
    scanText(ids, message.content);
    for (const model::Embed& embed : message.embeds) {
        scanText(ids, embed.title);
        scanText(ids, embed.description);
        for (const model::EmbedField& field : embed.fields) {
            scanText(ids, field.name);
            scanText(ids, field.value);
        }
    }
    if (!withNested) {
        return;
    }
    if (message.referenced_message) {
        // Passing false stops the walk one level down, so a reply's own reply is not scanned.
        scanRendered(ids, **message.referenced_message, false);
    }
    for (const model::MessageSnapshot& snapshot : message.message_snapshots) {
        if (snapshot.message) {
            scanRendered(ids, **snapshot.message, false);
        }
    }
}

MentionedIds renderedMentions(const model::Message& message) {
    MentionedIds ids;
    scanRendered(ids, message, true);
    return ids;
}

// Mentions are read when the message has text or names something anywhere it renders markdown.
bool hasMentionsToRead(const model::Message& message, const MentionedIds& ids) {
    // Non-empty text admits the message even with no mention spelled out, letting its mention
    // lists be read.
    return (message.content && !message.content->empty()) || !ids.channels.empty() || !ids.roles.empty() ||
           !ids.users.empty();
}

// The message, its reply preview and its forwarded message, each with its own mention lists.
template <typename Visit>
void forEachMentionList(const model::Message& message, Visit visit) {
    visit(message);
    if (message.referenced_message) {
        visit(**message.referenced_message);
    }
    for (const model::MessageSnapshot& snapshot : message.message_snapshots) {
        if (snapshot.message) {
            visit(**snapshot.message);
        }
    }
}

}  // namespace

std::vector<std::string> MessageLookups::mentionedUserIds(const model::Message& message) const {
    const MentionedIds ids = renderedMentions(message);
    // Outside a guild there is no guild id for members, so no users are asked for.
    if (!hasMentionsToRead(message, ids) || !context_.guildIdForMembers()) {
        return {};
    }
    std::vector<std::string> users = ids.users;
    forEachMentionList(message, [&](const model::Message& part) {
        for (const model::UserMention& mention : part.mentions) {
            addOnce(users, mention.id);
        }
    });
    // Users already recorded as mentioned or cached as members are not read again.
    std::erase_if(users, [&](const std::string& id) {
        return context_.mentionedMembers.contains(id) || context_.membersCache.contains(id);
    });
    return users;
}

void MessageLookups::populateMentions(const model::Message& message) {
    const MentionedIds ids = renderedMentions(message);
    if (hasMentionsToRead(message, ids)) {
        // Without a roles map no role is recorded; each new role id is recorded with its role, or
        // with nothing when the map lacks it.
        if (const RolesMap* roles = context_.rolesMap()) {
            for (const std::string& id : ids.roles) {
                if (!context_.mentionedRoles.contains(id)) {
                    auto found = roles->find(id);
                    context_.recordMentionedRole(
                        id, found != roles->end() ? std::optional(found->second) : std::nullopt);
                }
            }
        }

        // Channel and member reads go out side by side, in one batch.
        std::vector<std::string> channelIds;
        for (const std::string& id : ids.channels) {
            if (!context_.mentionedChannels.contains(id)) {
                channelIds.push_back(id);
            }
        }
        const std::vector<std::string> userIds = mentionedUserIds(message);
        std::vector<std::optional<model::Channel>> channels(channelIds.size());
        std::vector<std::optional<model::Member>> members(userIds.size());
        std::vector<std::function<void()>> reads;
        for (std::size_t i = 0; i < channelIds.size(); ++i) {
            // The lambdas hold references to these locals, which stay valid because runAll returns
            // only when every read is done.
            reads.emplace_back(
                [&, i] { channels[i] = orNothing([&] { return source_.channel(channelIds[i]); }); });
        }
        if (!userIds.empty()) {
            // this-> reaches the member function, which the local vector named members hides.
            reads.emplace_back([&] { members = this->members(*context_.guildIdForMembers(), userIds); });
        }
        runAll(reads);
        // Channels are recorded after runAll, on this thread, so the reads themselves never write
        // to the context.
        for (std::size_t i = 0; i < channelIds.size(); ++i) {
            context_.recordMentionedChannel(channelIds[i], channels[i]);
        }
        // A channel of another server cannot be read, but a crossposted message names it.
        forEachMentionList(message, [&](const model::Message& part) {
            for (const model::Channel& named : part.mention_channels) {
                auto known = context_.mentionedChannels.find(named.id);
                // Only an entry recorded as nothing is replaced, and only by a named channel; a
                // channel read earlier keeps its record.
                if (known != context_.mentionedChannels.end() && !known->second && named.name) {
                    context_.recordMentionedChannel(named.id, named);
                }
            }
        });
        for (std::size_t i = 0; i < userIds.size(); ++i) {
            context_.recordMentionedMember(userIds[i], members[i]);
        }
    }
    // Users no member read answered for (direct messages, members who left) still show by name.
    forEachMentionList(message, [&](const model::Message& part) {
        for (const model::UserMention& mention : part.mentions) {
            context_.recordMentionedUser(mention);
        }
    });
}

}  // namespace sw::exporter
