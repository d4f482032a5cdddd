/*
 * Runs the whole command table against a fake Discord server loaded from an example world file and
 * served on loopback. The tests check the discord_connect answer that the page stores and check
 * that changing a token evicts the shared API clients. The fixture starts the server and points
 * the services' Discord endpoints at the server's origin before it builds the table. It also keeps
 * its own ApiContext over the same HTTP client so that it can look up shared clients through
 * sharedFor. The destructor clears every shared client, so no cached client passes from one test
 * to the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppTestEnvironment.h"
#include "engine/discord/DiscordApiClient.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace json = boost::json;
using sw::discord::DiscordApiClient;

namespace sw::app::testing {
namespace {

// With the variable unset the path is taken relative to the working directory.
std::string exampleWorld() {
    const char* source = std::getenv("SCROLLWISE_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tools/fake-discord/example-world.json";
}

// The mutex guards events against concurrent emit calls; tests read events without locking, and
// they do so only after dispatch has returned.
class RecordingSink : public EventSink {
  public:
    void emit(std::string_view event, const json::value& payload) override {
        std::lock_guard lock(mutex_);
        events.emplace_back(std::string(event), payload);
    }
    std::vector<std::pair<std::string, json::value>> events;

  private:
    std::mutex mutex_;
};

// The whole command table with Discord at a fake-discord on loopback.
class DiscordCommands : public ::testing::Test {
  protected:
    // All members are initialised before this body runs, so services_ already holds the HTTP
    // client, platform, secrets and sink by the time the endpoints are set and the table is built
    // from it.
    DiscordCommands() : server_(fake::World::fromFile(exampleWorld())) {
        server_.start();
        services_.discordEndpoints = discord::Endpoints::forOrigin(server_.origin());
        table_ = buildCommandTable(services_);
        // A context of the test's own: shared clients are keyed by token, preference and kind.
        context_ = std::make_shared<const discord::ApiContext>(discord::ApiContext{http_, {}});
    }
    // Shared clients live outside the fixture, so without this a later test could get a client
    // cached by an earlier one.
    ~DiscordCommands() override { DiscordApiClient::clearAll(); }

    // A refused token still counts as a successful command, with the refusal inside the answer;
    // only a failed dispatch returns an empty object, on which a later at() throws.
    json::object connect(const json::object& args) {
        const CommandResult result = table_.dispatch("discord_connect", args);
        EXPECT_TRUE(result.ok()) << result.error();
        return result.ok() ? result.value().as_object() : json::object{};
    }

    std::shared_ptr<DiscordApiClient> shared(const std::string& token) {
        return DiscordApiClient::sharedFor(context_, token);
    }

    fake::FakeDiscord server_;
    FakePlatform platform_;
    MemorySecretStore secrets_;
    RecordingSink events_;
    net::HttpClient http_{directClientOptions()};
    AppServices services_{http_, platform_, secrets_, events_};
    CommandTable table_;
    std::shared_ptr<const discord::ApiContext> context_;
};

TEST_F(DiscordCommands, ConnectAnswersWhatTheStoreTakes) {
    // The spaces around the token are trimmed before it goes into the store.
    const json::object answer = connect({{"token", " user-token "}, {"tokenType", "user"}});
    EXPECT_EQ(answer.at("ok"), true);
    const json::object& store = answer.at("store").as_object();
    EXPECT_EQ(store.at("token"), "user-token");
    EXPECT_EQ(store.at("tokenType"), "user");
    EXPECT_EQ(store.at("accountName"), "Alice");
    EXPECT_EQ(store.at("accountTag"), "0");
    EXPECT_EQ(store.at("connected"), true);
    EXPECT_EQ(store.at("selectedChannelIds"), json::array{});
    EXPECT_EQ(store.at("guilds"), json::parse(R"([{"id":"200","name":"Guild"}])"));
    const json::array& channels = store.at("channels").as_array();
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[1], json::parse(R"({"id":"301","name":"general","type":0,"parentId":"300",
        "parentName":"Text","position":0,"guildId":"200","guildName":"Guild"})"));
    EXPECT_EQ(channels[2], json::parse(R"({"id":"400","name":"bob","type":1,"position":0,"guildId":"0",
        "guildName":"Direct Messages"})"));
    // Reading the example world's single guild emits exactly one progress event.
    ASSERT_EQ(events_.events.size(), 1u);
    EXPECT_EQ(events_.events[0].first, "connect_progress");
    EXPECT_EQ(events_.events[0].second, json::parse(R"({"guildsRead":1,"guildCount":1})"));
    EXPECT_EQ(answer.at("account").at("avatarUrl"),
              json::value(server_.origin() + "/avatars/100/8f3c.png?size=128"));

    // The answer carries ok false, the written text, the catalogue entry, and a store that marks
    // the account as not connected.
    const json::object refused = connect({{"token", "wrong"}});
    EXPECT_EQ(refused.at("ok"), false);
    EXPECT_EQ(refused.at("error"), "Token 无效或已过期。");
    EXPECT_EQ(refused.at("errorEntry"), json::parse(R"({"id":"rest.unauthorized","args":{}})"));
    EXPECT_EQ(refused.at("store"), json::parse(R"({"connected":false})"));

    // A missing token or a token that is not a string is refused by argument checking before any
    // request is made.
    EXPECT_FALSE(table_.dispatch("discord_connect", json::object{}).ok());
    EXPECT_FALSE(table_.dispatch("discord_connect", json::parse(R"({"token":5})")).ok());
}

// Because sharedFor hands back a new instance after discord_forget_token, the earlier client must
// have been dropped.
TEST_F(DiscordCommands, TokensLeaveTheSharedClientsWhenForgottenOrReplaced) {
    connect({{"token", "user-token"}});
    const auto first = shared("user-token");
    ASSERT_TRUE(table_.dispatch("discord_forget_token", json::parse(R"({"token":"user-token"})")).ok());
    const auto second = shared("user-token");
    EXPECT_NE(first.get(), second.get());

    // Connecting another token drops the clients of the one connected before.
    connect({{"token", "user-token"}});
    const auto third = shared("user-token");
    // Connecting a bot token evicts the clients of the user token connected before it.
    EXPECT_EQ(connect({{"token", "Bot bot-token"}, {"tokenType", "bot"}}).at("store").at("tokenType"), "bot");
    EXPECT_NE(shared("user-token").get(), third.get());
}

}  // namespace
}  // namespace sw::app::testing
