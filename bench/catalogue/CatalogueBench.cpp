// Connecting an account of 250 guilds with 40 channels each through fake-discord on loopback:
// the account, two guild-list pages, one channel list per guild and the direct messages.
// Reports the requests one connection makes and its wall time.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/discord/Catalogue.h"
#include "engine/messages/MessageCatalogue.h"
#include "engine/net/HttpClient.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace {

// GUILDS × CHANNELS_PER_GUILD gives 10000 channel entries in all. Each guild's 40 includes its
// category, so a guild has 39 text channels.
constexpr int GUILDS = 250;
constexpr int CHANNELS_PER_GUILD = 40;

// A generated world: every guild has a category holding its text channels.
std::string worldJson() {
    // Ids come from one running counter, 41 per guild (guild, category, 39 channels), so all are
    // distinct. Guild 0 is 100000000000000000, its category …001 and its channels …002 to …040.
    std::string guilds;
    long long nextId = 100000000000000000;
    for (int g = 0; g < GUILDS; ++g) {
        const std::string guildId = std::to_string(nextId++);
        const std::string categoryId = std::to_string(nextId++);
        std::string channels = R"({"id": ")" + categoryId + R"(", "type": 4, "name": "Text", "position": 0})";
        // The loop starts at 1 because entry 0 of each guild is the category. Channel c gets
        // position c and the category as parent.
        for (int c = 1; c < CHANNELS_PER_GUILD; ++c) {
            channels += R"(, {"id": ")" + std::to_string(nextId++) + R"(", "type": 0, "name": "channel-)" +
                        std::to_string(c) + R"(", "parent_id": ")" + categoryId + R"(", "position": )" +
                        std::to_string(c) + R"(, "topic": "about this channel", "nsfw": false})";
        }
        // A separator goes before every guild but the first, which keeps the array valid JSON.
        guilds += std::string(g > 0 ? ", " : "") + R"({"id": ")" + guildId + R"(", "name": "guild )" +
                  std::to_string(g) + R"(", "icon": "a_1234", "channels": [)" + channels + "]}";
    }
    // The token and user here must match the "user-token" that connectLargeAccount passes to
    // connectWithToken.
    return R"({"tokens": [{"token": "user-token", "user_id": "1"}],
               "users": [{"id": "1", "username": "alice", "global_name": "Alice"}],
               "direct_channels": [{"id": "2", "type": 1, "recipients": [{"id": "3", "username": "bob"}]}],
               "guilds": [)" +
           guilds + "]}";
}

// Member order matters: context holds a reference to *http, and both live in the one static
// instance.
struct Setup {
    std::unique_ptr<sw::fake::FakeDiscord> server;
    std::unique_ptr<sw::net::HttpClient> http;
    std::unique_ptr<sw::discord::ApiContext> context;
};

Setup& setup() {
    static Setup instance = [] {
        Setup s;
        s.server = std::make_unique<sw::fake::FakeDiscord>(sw::fake::World::fromJson(worldJson()));
        s.server->start();
        sw::net::HttpClient::Options options;
        options.proxy = sw::net::ProxySettings{};  // loopback only, whatever the environment says
        s.http = std::make_unique<sw::net::HttpClient>(options);
        // The endpoints point at the fake server's origin, so every catalogue request goes to
        // loopback.
        s.context = std::make_unique<sw::discord::ApiContext>(
            sw::discord::ApiContext{*s.http, sw::discord::Endpoints::forOrigin(s.server->origin())});
        return s;
    }();
    return instance;
}

void connectLargeAccount(benchmark::State& state) {
    Setup& s = setup();
    std::size_t channels = 0;
    for (auto _ : state) {
        // The log is cleared at the start of each iteration. The "requests" counter read after the
        // loop therefore counts one connection only: the last one.
        s.server->clearRequests();
        const auto result =
            sw::discord::connectWithToken(*s.context, "user-token", sw::discord::TokenKind::User);
        if (!result.ok) {
            state.SkipWithError(sw::messages::logText(result.error).c_str());
            break;
        }
        // Only the last successful connection's channel count is kept for the counter.
        channels = result.writes.channels->size();
    }
    state.counters["requests"] = static_cast<double>(s.server->requests().size());
    state.counters["channels"] = static_cast<double>(channels);
}

}  // namespace

BENCHMARK(connectLargeAccount)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
