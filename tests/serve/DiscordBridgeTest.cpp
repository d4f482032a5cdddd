/*
 * Starts a fake Discord server from the example world file and points the Discord commands at it
 * through the app services. It then serves those commands through a BridgeServer on a loopback
 * port and posts one discord_connect call the way the page would. The server runs on its own
 * thread. It is stopped and joined before any assertion, because an ASSERT that returned while the
 * thread was still joinable would end the program through std::terminate.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <thread>

#include "app/FileSecretStore.h"
#include "app/commands/DiscordCommands.h"
#include "cli/serve/BridgeServer.h"
#include "cli/serve/HeadlessPlatformServices.h"
#include "engine/discord/DiscordApiClient.h"
#include "support/TestFiles.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace sw::serve {
namespace {

constexpr char SECRET[] = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

std::string exampleWorld() {
    const char* source = std::getenv("SCROLLWISE_SOURCE_DIR");
    // Without SCROLLWISE_SOURCE_DIR the path is taken relative to the working directory.
    return std::string(source ? source : ".") + "/tools/fake-discord/example-world.json";
}

// The page's way in: discord_connect over the loopback bridge, answered from fake-discord.
TEST(DiscordBridge, ConnectAnswersThroughTheServeBridge) {
    fake::FakeDiscord discord(fake::World::fromFile(exampleWorld()));
    discord.start();
    net::HttpClient::Options direct;
    direct.proxy = net::ProxySettings{};
    net::HttpClient http(direct);
    HeadlessPlatformServices platform;
    const sw::testing::TemporaryFolder folder("discord-bridge");
    app::FileSecretStore secrets(folder / "secrets.json");
    ServerSentEvents events;
    app::AppServices services{http, platform, secrets, events};
    // Sends every Discord request the commands make to the fake server's origin instead of the
    // real service.
    services.discordEndpoints = discord::Endpoints::forOrigin(discord.origin());
    app::CommandTable commands;
    app::registerDiscordCommands(
        commands, services,
        std::make_shared<const discord::ApiContext>(discord::ApiContext{http, services.discordEndpoints}));

    BridgeServer server(commands, events, SECRET);
    // Binding port 0 leaves the port choice to the server; server.port() reports the one it got.
    ASSERT_TRUE(server.bind(0));
    std::thread thread([&server] { server.run(); });
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(10, 0);
    // The Host header names the server's own address and port, and the secret header carries the
    // same SECRET the server was built with.
    const httplib::Headers headers{{"Host", "127.0.0.1:" + std::to_string(server.port())},
                                   {BridgeServer::SECRET_HEADER, SECRET}};
    auto reply = client.Post("/bridge/call/discord_connect", headers,
                             R"({"token":"user-token","tokenType":"user"})", "application/json");
    server.stop();
    thread.join();
    discord::DiscordApiClient::clearAll();

    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    const boost::json::value body = boost::json::parse(reply->body);
    EXPECT_EQ(body.at("ok"), true);
    // The outer "ok" belongs to the bridge's reply envelope; the inner one is part of the
    // command's own returned value.
    EXPECT_EQ(body.at("value").at("ok"), true);
    EXPECT_EQ(body.at("value").at("store").at("accountName"), "Alice");
    // The account name and the three channels are what this test expects the example world file to
    // produce.
    EXPECT_EQ(body.at("value").at("store").at("channels").as_array().size(), 3u);
}

}  // namespace
}  // namespace sw::serve
