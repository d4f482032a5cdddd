/*
 * This fixture starts a fake Discord server on a JSON world, points an ApiContext at that server's
 * origin, and gives it a real HTTP client and a fake clock, so that calls send real requests while
 * waits are only recorded. The default world is built from a template in which "@N" markers expand
 * to 18-digit ids through id(). Tests inspect the server's request log through requested(), the
 * recorded waits through clock_, and can pass another world to the constructor. The destructor
 * clears what DiscordApiClient holds in common, so that one test does not affect the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "engine/discord/ApiContext.h"
#include "engine/discord/ChannelRecord.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/net/HttpClient.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace sw::discord::testing {

// An 18-digit id ending in `n`, long enough to be typed by hand (typed ids have 15 to 25 digits).
inline std::string id(int n) {
    // A 15-digit prefix plus the tail zero-padded to three digits: id(42) gives
    // "100000000000000042" and id(7) gives "100000000000000007".
    std::string tail = std::to_string(n);
    return "100000000000000" + std::string(3 - tail.size(), '0') + tail;
}

// The ids of a list of channels, in order.
inline std::vector<std::string> idsOf(const std::vector<ChannelRecord>& channels) {
    // Keeps the catalogue order so tests can compare whole sequences of channel ids.
    std::vector<std::string> ids;
    for (const auto& channel : channels) {
        ids.push_back(channel.id);
    }
    return ids;
}

// Three guilds (one with every channel type, threads and forum posts), four direct messages, a
// user token and a bot token that may not list private archived threads of #general. "@N" in
// the text below stands for id(N).
inline std::string catalogueWorldJson() {
    // Channel 310's parent 399 is not defined, 313 is a private thread (type 12), and the bot
    // token is denied the private archived threads of 301 through `denied_paths`.
    std::string text = R"({
  "tokens": [
    {"token": "user-token", "user_id": "@100"},
    {"token": "Bot bot-token", "user_id": "@900", "denied_paths": ["/channels/@301/threads/archived/private"]}
  ],
  "users": [
    {"id": "@100", "username": "alice", "global_name": "Alice", "discriminator": "0"},
    {"id": "@900", "username": "helper", "discriminator": "1111", "bot": true}
  ],
  "guilds": [
    {"id": "@200", "name": "Alpha", "icon": "abc", "channels": [
      {"id": "@300", "type": 4, "name": "Text", "position": 0},
      {"id": "@301", "type": 0, "name": "general", "parent_id": "@300", "position": 2},
      {"id": "@302", "type": 2, "name": "Lobby", "parent_id": "@300", "position": 3},
      {"id": "@303", "type": 15, "name": "Ideas", "parent_id": "@300", "position": 4},
      {"id": "@304", "type": 5, "name": "news", "parent_id": "@300", "position": 1},
      {"id": "@305", "type": 13, "name": "Stage", "parent_id": "@300", "position": 5},
      {"id": "@306", "type": 14, "name": "Hub", "parent_id": "@300", "position": 6},
      {"id": "@307", "type": 16, "name": "gallery", "parent_id": "@300", "position": 7},
      {"id": "@308", "type": 4, "name": "Voice only", "position": 1},
      {"id": "@309", "type": 2, "name": "Talk", "parent_id": "@308", "position": 0},
      {"id": "@310", "type": 0, "name": "orphan", "parent_id": "@399", "position": 9},
      {"id": "@311", "type": 11, "name": "active thread", "parent_id": "@301", "last_message_id": "@911",
       "thread_metadata": {"archived": false, "archive_timestamp": "2024-03-01T00:00:00+00:00"}},
      {"id": "@312", "type": 11, "name": "old thread", "parent_id": "@301", "last_message_id": "@812",
       "thread_metadata": {"archived": true, "archive_timestamp": "2024-02-01T00:00:00+00:00"}},
      {"id": "@313", "type": 12, "name": "secret thread", "parent_id": "@301", "last_message_id": "@813",
       "thread_metadata": {"archived": true, "archive_timestamp": "2024-01-01T00:00:00+00:00"}},
      {"id": "@314", "type": 11, "name": "post", "parent_id": "@303", "last_message_id": "@914",
       "thread_metadata": {"archived": false, "archive_timestamp": "2024-03-02T00:00:00+00:00"}},
      {"id": "@315", "type": 11, "name": "old post", "parent_id": "@303", "last_message_id": "@815",
       "thread_metadata": {"archived": true, "archive_timestamp": "2024-01-15T00:00:00+00:00"}}
    ]},
    {"id": "@201", "name": "Beta", "icon": "a_def", "channels": [
      {"id": "@320", "type": 0, "name": "beta-chat", "position": 0}
    ]},
    {"id": "@202", "name": "Gamma", "icon": null, "channels": [
      {"id": "@330", "type": 0, "name": "gamma-chat", "position": 0}
    ]}
  ],
  "direct_channels": [
    {"id": "@400", "type": 1, "recipients": [{"id": "@101", "username": "bob", "global_name": "Bobby"}]},
    {"id": "@401", "type": 3, "recipients": [{"id": "9", "username": "nine"},
                                           {"id": "10", "username": "ten", "global_name": ""}]},
    {"id": "@402", "type": 3, "recipients": []},
    {"id": "@403", "type": 3, "name": "Crew", "recipients": [{"id": "@101", "username": "bob"}]}
  ]
})";
    // For each '@', the following run of digits is read as N and the whole marker is replaced with
    // id(N). The search resumes at `at` because the replacement starts with a digit, not '@'. For
    // example, "@301" becomes "100000000000000301".
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        const std::size_t end = text.find_first_not_of("0123456789", at + 1);
        text.replace(at, end - at, id(std::stoi(text.substr(at + 1, end - at - 1))));
    }
    return text;
}

// fake-discord serving the catalogue world, the real HTTP client and virtual time.
class CatalogueWorldTest : public ::testing::Test {
  protected:
    static constexpr const char* USER_TOKEN = "user-token";
    static constexpr const char* BOT_TOKEN = "Bot bot-token";

    // `server_` is declared first, so it exists before the body starts it. The context captures
    // `http_` and `clock_` by reference, so it is valid only while this fixture lives. The origin
    // can be read only after start().
    explicit CatalogueWorldTest(fake::World world = fake::World::fromJson(catalogueWorldJson()))
        : server_(std::move(world)) {
        server_.start();
        context_ = std::make_shared<const ApiContext>(
            ApiContext{http_, Endpoints::forOrigin(server_.origin()), clock_,
                       [] { return std::chrono::milliseconds{0}; }});
    }

    // Clears what DiscordApiClient holds across calls, so no test inherits it from an earlier one.
    ~CatalogueWorldTest() override { DiscordApiClient::clearAll(); }

    // Paths the server saw, in order, with their query when they had one.
    std::vector<std::string> requested() const {
        std::vector<std::string> paths;
        for (const auto& request : server_.requests()) {
            // Assumes every seen path begins with "/api/v10" and strips that prefix, so expected
            // paths are written without it.
            const std::string path = request.path.substr(std::string("/api/v10").size());
            paths.push_back(request.query.empty() ? path : path + "?" + request.query);
        }
        return paths;
    }

    fake::FakeDiscord server_;
    net::HttpClient http_;
    FakeClock clock_;
    std::shared_ptr<const ApiContext> context_;
};

}  // namespace sw::discord::testing
