/*
 * Splits a gateway URL into scheme, host and port. It accepts the URL only for a host the token
 * may go to: Discord's domain over wss, or the loopback interface when the web endpoint is itself
 * a loopback test server. Any path, query or fragment is discarded and replaced by the fixed
 * handshake target.
 */
#include "engine/discord/gateway/GatewayAddress.h"

#include "engine/discord/LoopbackOrigin.h"
#include "engine/text/Ascii.h"

namespace sw::discord::gateway {

namespace {

constexpr std::string_view DISCORD_DOMAIN = "discord.gg";
constexpr std::string_view HANDSHAKE_TARGET = "/?v=10&encoding=json";

bool isLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool isDiscordHost(std::string_view host) {
    // Example: "x.discord.gg" passes because the character before "discord.gg" is '.';
    // "xdiscord.gg" fails that check.
    return host == DISCORD_DOMAIN ||
           (host.size() > DISCORD_DOMAIN.size() + 1 && host.ends_with(DISCORD_DOMAIN) &&
            host[host.size() - DISCORD_DOMAIN.size() - 1] == '.');
}

}  // namespace

std::optional<GatewayAddress> gatewayAddress(const std::string& url, const Endpoints& endpoints) {
    // The URL is lowercased first, so the scheme and host checks ignore case and the returned host
    // is lowercase.
    const std::string lowered = text::lowerAscii(url);
    std::string_view rest = lowered;
    GatewayAddress address;
    if (rest.starts_with("wss://")) {
        rest.remove_prefix(6);
    } else if (rest.starts_with("ws://")) {
        address.secure = false;
        rest.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    // Only the authority counts: a path or query the server adds is replaced by our own.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // Any userinfo rejects the URL, so an authority whose real host follows an '@' is never
    // accepted.
    if (rest.find('@') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view host = rest;
    std::string_view port;
    // A bracketed IPv6 host ends in ']' and has no port; "[::1]:8080" gives host "[::1]" and port
    // "8080".
    if (const auto colon = rest.rfind(':'); colon != std::string_view::npos && !rest.ends_with(']')) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (port.empty() || port.size() > 5 || !text::isAsciiDigits(port)) {
            return std::nullopt;
        }
    }
    const bool testServer = loopbackEndpoints(endpoints.web).has_value();
    // A test server allows ws or wss on loopback only. Otherwise the address must be wss and on
    // Discord's domain.
    const bool allowed = testServer ? isLoopbackHost(host) : address.secure && isDiscordHost(host);
    if (!allowed || host.empty()) {
        return std::nullopt;
    }
    // The brackets are dropped so the resolver gets a bare IPv6 address.
    address.host = host == "[::1]" ? "::1" : std::string(host);
    // Without a port, wss defaults to 443 and ws to 80.
    address.port = port.empty() ? (address.secure ? "443" : "80") : std::string(port);
    address.target = HANDSHAKE_TARGET;
    return address;
}

}  // namespace sw::discord::gateway
