#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "engine/discord/ApiContext.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/discord/DiscordError.h"
#include "engine/net/HttpClient.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace sw::discord::testing {

// fake-discord on a loopback port, the real HTTP client, and virtual time with a fixed jitter
// of 500 ms, so every wait the client makes is known exactly.
class FakeDiscordTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t JITTER_MS = 500;
    static constexpr const char* USER_TOKEN = "user-token";
    static constexpr const char* BOT_TOKEN = "Bot bot-token";

    explicit FakeDiscordTest(fake::World world = fake::World::synthetic(3)) : server_(std::move(world)) {
        server_.start();
        context_ = std::make_shared<const ApiContext>(
            ApiContext{http_, Endpoints::forOrigin(server_.origin()), clock_,
                       [] { return std::chrono::milliseconds{JITTER_MS}; }});
    }

    ~FakeDiscordTest() override { DiscordApiClient::clearAll(); }

    // Paths the server saw, in order.
    std::vector<std::string> requestedPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : server_.requests()) {
            paths.push_back(request.path);
        }
        return paths;
    }

    // The kind of DiscordError that `read` raises; nothing when it raises none.
    template <typename Read>
    static std::optional<DiscordErrorKind> errorKindOf(Read read) {
        try {
            read();
        } catch (const DiscordError& error) {
            return error.kind();
        }
        return std::nullopt;
    }

    // The last value of a header the server received, or empty.
    static std::string headerOf(const fake::LoggedRequest& request, std::string_view name) {
        std::string value;
        for (const auto& [key, headerValue] : request.headers) {
            if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
                value = headerValue;
            }
        }
        return value;
    }

    fake::FakeDiscord server_;
    net::HttpClient http_;
    FakeClock clock_;
    std::shared_ptr<const ApiContext> context_;
};

}  // namespace sw::discord::testing
