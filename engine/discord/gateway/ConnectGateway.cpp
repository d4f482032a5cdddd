/*
 * Opens a bot's gateway connection after three checks, in order. Discord must name a gateway URL,
 * that URL must pass gatewayAddress, and no proxy may apply to its host unless NO_PROXY exempts
 * it. The Authorization value, stripped of its "Bot " prefix, then goes to GatewayConnection,
 * whose constructor waits until the session is identified.
 */
#include "engine/discord/gateway/ConnectGateway.h"

#include "engine/net/ProxySettings.h"
#include "engine/text/Ascii.h"

namespace sw::discord::gateway {

namespace {

// Whether NO_PROXY names the host (an entry equal to it or to a domain above it, or "*").
bool reachedDirectly(const std::string& noProxy, const std::string& host) {
    // Splits on commas. The <= lets the last entry be checked too, even an empty one.
    std::size_t start = 0;
    while (start <= noProxy.size()) {
        const std::size_t end = std::min(noProxy.find(',', start), noProxy.size());
        std::string entry =
            text::lowerAscii(text::trimAsciiSpace(std::string_view(noProxy).substr(start, end - start)));
        // Example: NO_PROXY "localhost, .discord.gg" with host "x.discord.gg" turns the second
        // entry into "discord.gg"; the host ends in ".discord.gg", so it is reached directly.
        if (entry.starts_with('.')) {
            entry.erase(0, 1);
        }
        // Entries are lowercased, and the host comes from gatewayAddress, which lowercases the
        // whole URL, so case never keeps a match from happening.
        if (entry == "*" || (!entry.empty() && (host == entry || host.ends_with("." + entry)))) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string withoutBotPrefix(const std::string& authorization) {
    // Needs more than four characters, so a bare "Bot " passes through unchanged; both "bot abc"
    // and "Bot abc" give "abc".
    if (authorization.size() > 4 &&
        text::equalsIgnoringAsciiCase(std::string_view(authorization).substr(0, 4), "bot ")) {
        return authorization.substr(4);
    }
    return authorization;
}

}  // namespace

std::unique_ptr<GatewayConnection> connectGateway(const DiscordApi& api, const Endpoints& endpoints,
                                                  const std::string& authorization,
                                                  const GatewayLimits& limits,
                                                  const Cancellation* cancellation) {
    std::string url;
    try {
        url = api.gatewayUrl();
    } catch (const DiscordError&) {
        throw GatewayUnavailable("Discord did not say where its gateway is");
    }
    const std::optional<GatewayAddress> address = gatewayAddress(url, endpoints);
    if (!address) {
        throw GatewayUnavailable("the gateway address is not Discord's own");
    }
    const net::ProxySettings proxies = net::ProxySettings::fromProcessEnvironment();
    // proxyFor is asked about a URL made of scheme and host only.
    const std::string asHttp = std::string(address->secure ? "https://" : "http://") + address->host;
    if (!proxies.proxyFor(asHttp).empty() && !reachedDirectly(proxies.noProxy, address->host)) {
        throw GatewayUnavailable("a proxy is set, and the gateway is not reached through it");
    }
    return std::make_unique<GatewayConnection>(*address, withoutBotPrefix(authorization), endpoints, limits,
                                               cancellation);
}

}  // namespace sw::discord::gateway
