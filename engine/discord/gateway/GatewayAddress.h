#pragma once

#include <optional>
#include <string>

#include "engine/discord/Endpoints.h"

namespace sw::discord::gateway {

// Where a gateway connection goes, taken apart.
struct GatewayAddress {
    bool secure = true;  // wss
    std::string host;
    std::string port;
    std::string target;  // path and query of the handshake, "/?v=10&encoding=json"
};

// The gateway address `url` names, or nothing when the bot token must not go there: only a
// wss:// address on Discord's own domain (discord.gg or a name below it) is accepted, or, when
// `endpoints` are those of a test server on this computer, a ws:// or wss:// address on the
// loopback interface.
std::optional<GatewayAddress> gatewayAddress(const std::string& url, const Endpoints& endpoints);

}  // namespace sw::discord::gateway
