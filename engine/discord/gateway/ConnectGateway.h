#pragma once

#include <memory>
#include <string>

#include "engine/discord/Cancellation.h"
#include "engine/discord/DiscordApi.h"
#include "engine/discord/gateway/GatewayConnection.h"

namespace sw::discord::gateway {

// Opens the gateway connection of a bot: asks Discord where its gateway is, checks that the
// address is Discord's own (or the loopback test server's, see gatewayAddress) before the token
// goes there, and identifies. `authorization` is the bot's Authorization value ("Bot …"). A proxy
// set for the gateway's address is not tunnelled through: the gateway is then not used. Raises
// GatewayUnavailable when it cannot be used, OperationCancelled when the run was cancelled.
std::unique_ptr<GatewayConnection> connectGateway(const DiscordApi& api, const Endpoints& endpoints,
                                                  const std::string& authorization,
                                                  const GatewayLimits& limits,
                                                  const Cancellation* cancellation);

}  // namespace sw::discord::gateway
