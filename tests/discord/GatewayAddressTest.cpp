/*
 * Checks gatewayAddress, which turns a gateway URL into a host, a port and a request target, or
 * refuses it. Each URL is paired with either Discord's default endpoints or a loopback test
 * server's endpoints.
 */
#include <gtest/gtest.h>

#include "engine/discord/gateway/GatewayAddress.h"

namespace sw::discord::gateway {
namespace {

// The bot token goes only where this accepts: Discord's own wss:// addresses, or the loopback test
// server when the endpoints are a test server's.
TEST(GatewayAddress, OnlyDiscordsOwnSecureAddressesOrTheLoopbackTestServer) {
    const Endpoints discord;
    const Endpoints testServer = Endpoints::forOrigin("http://127.0.0.1:8123");
    struct Case {
        const char* url;
        const Endpoints& endpoints;
        const char* host;  // nullptr: refused
        const char* port;
    };
    // Accepted hosts come back lower-cased, wss without a port gives 443, and an explicit port is
    // kept. Refused: ws or https to Discord, a look-alike suffix domain, user info, a non-numeric
    // port, loopback against Discord's endpoints, and anything but loopback against the test
    // server.
    const Case cases[] = {
        {"wss://gateway.discord.gg", discord, "gateway.discord.gg", "443"},
        {"wss://Gateway-US-East1-b.discord.gg/?v=9&encoding=etf", discord, "gateway-us-east1-b.discord.gg",
         "443"},
        {"wss://gateway.discord.gg:8443", discord, "gateway.discord.gg", "8443"},
        {"ws://gateway.discord.gg", discord, nullptr, nullptr},
        {"https://gateway.discord.gg", discord, nullptr, nullptr},
        {"wss://gateway.discord.gg.example.com", discord, nullptr, nullptr},
        {"wss://notdiscord.gg", discord, nullptr, nullptr},
        {"wss://user@gateway.discord.gg", discord, nullptr, nullptr},
        {"wss://gateway.discord.gg:x", discord, nullptr, nullptr},
        {"ws://127.0.0.1:8124", discord, nullptr, nullptr},
        {"ws://127.0.0.1:8124", testServer, "127.0.0.1", "8124"},
        {"ws://localhost:8124/", testServer, "localhost", "8124"},
        {"ws://10.0.0.1:8124", testServer, nullptr, nullptr},
        {"wss://gateway.discord.gg", testServer, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<GatewayAddress> address = gatewayAddress(c.url, c.endpoints);
        if (c.host == nullptr) {
            EXPECT_FALSE(address.has_value());
            continue;
        }
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        // The target ignores the URL's query: the row asking for v=9 and etf still gets version 10
        // with JSON.
        EXPECT_EQ(address->target, "/?v=10&encoding=json");
    }
}

}  // namespace
}  // namespace sw::discord::gateway
