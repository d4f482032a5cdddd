/*
 * Builds render options that turn user, channel and role mentions, and optionally media addresses,
 * into display data taken from a MentionContext. Each resolver is a lambda that captures the
 * context by reference, or the asset map by pointer. A missing id and a recorded failed lookup
 * both resolve to no value.
 */
#include "engine/render/markdown/MentionResolvers.h"

namespace sw::render {

namespace {

// Returns null both for an absent id and for an id mapped to a failed lookup.
template <typename Record>
const Record* lookUp(const std::unordered_map<std::string, std::optional<Record>>& map, std::string_view id) {
    auto found = map.find(std::string(id));
    return found != map.end() && found->second ? &*found->second : nullptr;
}

// `a` unless it is missing or empty: an empty nickname or global name counts as none, as it
// does everywhere else a name is chosen.
const std::optional<std::string>& firstOf(const std::optional<std::string>& a,
                                          const std::optional<std::string>& b) {
    return a && !a->empty() ? a : b;
}

}  // namespace

RenderOptions buildMentionResolvers(const MentionContext& context, const LocalAssetMap* assets) {
    RenderOptions options;
    options.locale = context.locale;
    options.utcNormalization = context.utcNormalization;
    options.cdnBase = context.endpoints.cdn;
    options.resolveUser = [&context](std::string_view id) -> std::optional<ResolvedUser> {
        // The mentioned members are checked first, then the wider member cache.
        const MentionMember* member = lookUp(context.mentionedMembers, id);
        if (member == nullptr) {
            member = lookUp(context.membersCache, id);
        }
        if (member == nullptr) {
            return std::nullopt;
        }
        // Without a nested user, the member's own name fields stand in. The full name is the
        // global name, else the username; the display name is the nickname, else the full name.
        // Example: nick "", global name "Ann" and username "ann1" give "Ann" for both.
        MentionUser user = member->user ? *member->user : MentionUser{member->global_name, member->username};
        const std::optional<std::string>& fullName = firstOf(user.global_name, user.username);
        const std::optional<std::string>& displayName = firstOf(member->nick, fullName);
        return ResolvedUser{displayName.value_or("Unknown"), fullName.value_or("Unknown")};
    };
    options.resolveChannel = [&context](std::string_view id) -> std::optional<ResolvedChannel> {
        const MentionChannel* channel = lookUp(context.mentionedChannels, id);
        if (channel == nullptr) {
            return std::nullopt;
        }
        // Guild voice (2) and stage (13) channels.
        return ResolvedChannel{channel->name, channel->type == 2 || channel->type == 13};
    };
    options.resolveRole = [&context](std::string_view id) -> std::optional<ResolvedRole> {
        const MentionRole* role = lookUp(context.mentionedRoles, id);
        if (role == nullptr) {
            return std::nullopt;
        }
        ResolvedRole resolved{role->name, std::nullopt};
        // Colour 0 leaves the role without a colour string. Other values give the three bytes as
        // decimal components, so 0x3498DB gives "52, 152, 219".
        if (role->color != 0) {
            resolved.color = std::to_string((role->color >> 16) & 0xFF) + ", " +
                             std::to_string((role->color >> 8) & 0xFF) + ", " +
                             std::to_string(role->color & 0xFF);
        }
        return resolved;
    };
    // Without a map, resolveAssetUrl stays unset.
    if (assets != nullptr) {
        options.resolveAssetUrl = [assets](std::string_view url) -> std::optional<std::string> {
            auto found = assets->find(std::string(url));
            // An address absent from the map resolves to none.
            return found != assets->end() ? std::optional<std::string>(found->second) : std::nullopt;
        };
    }
    return options;
}

}  // namespace sw::render
