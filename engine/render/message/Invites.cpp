/*
 * Finds invite codes in message text and turns fetched invite records into the form documents
 * show. extractInviteCodes runs the auto-link pattern over the text, reduces each link with
 * inviteCode against the invite host taken from the endpoints, and keeps each code once, in order.
 * normalizeInvite fills a record for one code and falls back to the direct-message pseudo-guild
 * for any guild field that is missing.
 */
#include "engine/render/message/Invites.h"

#include <algorithm>
#include <cctype>

#include "engine/discord/CdnAddresses.h"
#include "engine/discord/DirectMessages.h"
#include "engine/render/markdown/JsPattern.h"
#include "engine/render/markdown/ValidUtf8.h"
#include "engine/text/JsWhitespace.h"

namespace sw::render {
namespace {

// The auto-link pattern of message texts: `\s` is JavaScript's white space (Unicode spaces and
// U+FEFF), and a link does not end in closing punctuation.
#define JS_SPACE SW_JS_WHITESPACE_CLASS

const JsPattern& linkPattern() {
    static const JsPattern pattern("https?://[^" JS_SPACE "]*[^.,:;\"'" JS_SPACE "]");
    return pattern;
}
#undef JS_SPACE

std::string_view hostOf(std::string_view origin) {
    auto scheme = origin.find("://");
    return scheme == std::string_view::npos ? origin : origin.substr(scheme + 3);
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The code of a link that is exactly http(s)://HOST/CODE with an optional final "/".
std::optional<std::string_view> inviteCode(std::string_view link, std::string_view host) {
    if (link.starts_with("https://")) {
        link.remove_prefix(8);
    } else if (link.starts_with("http://")) {
        link.remove_prefix(7);
    } else {
        return std::nullopt;
    }
    if (!link.starts_with(host) || link.substr(host.size(), 1) != "/") {
        return std::nullopt;
    }
    link.remove_prefix(host.size() + 1);
    if (link.ends_with('/')) {
        link.remove_suffix(1);
    }
    if (link.empty() || !std::all_of(link.begin(), link.end(), isWordCharacter)) {
        return std::nullopt;
    }
    return link;
}

}  // namespace

std::vector<std::string> extractInviteCodes(std::string_view content, const discord::Endpoints& endpoints) {
    std::string storage;
    content = validUtf8(content, storage);
    std::vector<std::string> codes;
    std::string_view host = hostOf(endpoints.invite);
    PatternMatch link;
    for (std::size_t at = 0; linkPattern().search(content, at, content.size(), link); at = link.end) {
        auto code = inviteCode(content.substr(link.start, link.end - link.start), host);
        // A linear search over the codes found so far keeps each code's first appearance and
        // preserves the order.
        if (code && std::find(codes.begin(), codes.end(), *code) == codes.end()) {
            codes.emplace_back(*code);
        }
    }
    return codes;
}

std::optional<model::NormalizedInvite> normalizeInvite(const std::optional<model::Invite>& data,
                                                       std::string_view code,
                                                       const discord::Endpoints& endpoints) {
    if (!data) {
        return std::nullopt;
    }
    model::NormalizedInvite invite;
    invite.code = std::string(code);
    invite.guild.id = discord::DM_GUILD_ID;
    invite.guild.name = discord::DM_GUILD_NAME;
    if (data->guild) {
        const auto& guild = *data->guild;
        // Each guild field falls back on its own, so a guild with an id but no name still shows
        // the pseudo-guild's name.
        invite.guild.id = guild.id.value_or(std::string(discord::DM_GUILD_ID));
        invite.guild.name = guild.name.value_or(std::string(discord::DM_GUILD_NAME));
        if (guild.icon && !guild.icon->empty()) {
            invite.guild.iconUrl = discord::guildIconUrl(endpoints, invite.guild.id, *guild.icon);
        }
    }
    if (data->channel) {
        const auto& channel = *data->channel;
        model::NormalizedInvite::Channel shown;
        shown.id = channel.id.value_or("");
        shown.name = channel.name.value_or("");
        // Types 1 and 3 are the direct and group direct chats listed in ChannelKindMap.
        shown.isDirect = channel.type == 1 || channel.type == 3;
        if (channel.icon && !channel.icon->empty()) {
            shown.iconUrl = discord::channelIconUrl(endpoints, shown.id, *channel.icon);
        }
        invite.channel = shown;
    }
    return invite;
}

}  // namespace sw::render
