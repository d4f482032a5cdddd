#include "engine/render/message/Invites.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>

#include "engine/render/message/CdnAddresses.h"

namespace sw::render {
namespace {

// White space as message texts' auto-link rule understands it (Unicode spaces and U+FEFF).
bool isSpace(UChar32 c) {
    switch (c) {
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case ' ':
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool isTrailingPunctuation(UChar32 c) {
    return c == '.' || c == ',' || c == ':' || c == ';' || c == '"' || c == '\'';
}

// Every auto-link of the text: "http://" or "https://", then the run of non-space characters
// cut back to its last character that is neither space nor closing punctuation.
std::vector<std::string_view> findLinks(std::string_view text) {
    std::vector<std::string_view> links;
    std::size_t at = 0;
    while ((at = text.find("http", at)) != std::string_view::npos) {
        std::size_t rest = at + 4;
        if (rest < text.size() && text[rest] == 's') {
            ++rest;
        }
        if (text.compare(rest, 3, "://") != 0) {
            ++at;
            continue;
        }
        std::size_t end = 0;  // end of the last character that may close a link
        auto i = static_cast<std::int32_t>(rest + 3);
        const auto length = static_cast<std::int32_t>(text.size());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        while (i < length) {
            UChar32 c;
            U8_NEXT(bytes, i, length, c);
            if (c >= 0 && isSpace(c)) {
                break;
            }
            if (!isTrailingPunctuation(c)) {
                end = static_cast<std::size_t>(i);
            }
        }
        if (end == 0) {
            ++at;
            continue;
        }
        links.push_back(text.substr(at, end - at));
        at = end;
    }
    return links;
}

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
    std::vector<std::string> codes;
    std::string_view host = hostOf(endpoints.invite);
    for (std::string_view link : findLinks(content)) {
        if (auto code = inviteCode(link, host);
            code && std::find(codes.begin(), codes.end(), *code) == codes.end()) {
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
    invite.guild.id = "0";
    invite.guild.name = "Direct Messages";
    if (data->guild) {
        const auto& guild = *data->guild;
        invite.guild.id = guild.id.value_or("0");
        invite.guild.name = guild.name.value_or("Direct Messages");
        if (guild.icon && !guild.icon->empty()) {
            invite.guild.iconUrl = guildIconUrl(endpoints, invite.guild.id, *guild.icon);
        }
    }
    if (data->channel) {
        const auto& channel = *data->channel;
        model::NormalizedInvite::Channel shown;
        shown.id = channel.id.value_or("");
        shown.name = channel.name.value_or("");
        shown.isDirect = channel.type == 1 || channel.type == 3;
        if (channel.icon && !channel.icon->empty()) {
            shown.iconUrl = channelIconUrl(endpoints, shown.id, *channel.icon);
        }
        invite.channel = shown;
    }
    return invite;
}

}  // namespace sw::render
