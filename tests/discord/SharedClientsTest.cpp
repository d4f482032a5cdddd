/*
 * Checks the cache behind DiscordApiClient::sharedFor. It holds one client per token, rate-limit
 * preference and token kind within one ApiContext, and at most eight entries, evicting the least
 * recently used. Entries can be removed by token or all at once. No test here sends a request.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/discord/DiscordApiClient.h"
#include "engine/net/HttpClient.h"

using sw::discord::ApiContext;
using sw::discord::DiscordApiClient;
using sw::discord::RateLimitPreference;
using sw::discord::TokenKind;

class SharedClients : public ::testing::Test {
  protected:
    // The cache outlives each test, so it is cleared on the way out.
    ~SharedClients() override { DiscordApiClient::clearAll(); }

    std::shared_ptr<DiscordApiClient> shared(const std::string& token,
                                             RateLimitPreference preference = RateLimitPreference::Optimal,
                                             TokenKind kind = TokenKind::User) {
        return DiscordApiClient::sharedFor(context_, token, preference, kind);
    }

    sw::net::HttpClient http_;
    std::shared_ptr<const ApiContext> context_ = std::make_shared<const ApiContext>(
        ApiContext{http_, sw::discord::Endpoints::forOrigin("http://127.0.0.1:9")});
};

TEST_F(SharedClients, OneClientPerTokenPreferenceAndKind) {
    const auto client = shared("a", RateLimitPreference::Burst, TokenKind::Bot);
    EXPECT_EQ(shared("a", RateLimitPreference::Burst, TokenKind::Bot), client);
    EXPECT_EQ(client->rateLimiter().preference(), RateLimitPreference::Burst);
    EXPECT_EQ(client->rateLimiter().tokenKind(), TokenKind::Bot);
    EXPECT_NE(shared("a", RateLimitPreference::Burst, TokenKind::User), client);
    EXPECT_NE(shared("a", RateLimitPreference::Optimal, TokenKind::Bot), client);
    EXPECT_NE(shared("b", RateLimitPreference::Burst, TokenKind::Bot), client);

    // A client built for another context (another server, another clock) is not handed out.
    auto otherContext = std::make_shared<const ApiContext>(*context_);
    const auto rebuilt =
        DiscordApiClient::sharedFor(otherContext, "a", RateLimitPreference::Burst, TokenKind::Bot);
    EXPECT_NE(rebuilt, client);
    EXPECT_EQ(DiscordApiClient::sharedFor(otherContext, "a", RateLimitPreference::Burst, TokenKind::Bot),
              rebuilt);
}

TEST_F(SharedClients, NinthCombinationEvictsTheLeastRecentlyUsed) {
    std::array<std::shared_ptr<DiscordApiClient>, 8> first;
    for (std::size_t i = 0; i < first.size(); ++i) {
        first[i] = shared("token" + std::to_string(i));
    }
    // Using the oldest makes the second-oldest the one to go.
    EXPECT_EQ(shared("token0"), first[0]);
    // The ninth combination evicts token1, the least recently used now that token0 was touched.
    shared("token8");

    // Each lookup touches its entry again; token1 is checked last because recreating it evicts
    // another entry.
    EXPECT_EQ(shared("token0"), first[0]);
    for (std::size_t i = 2; i < first.size(); ++i) {
        EXPECT_EQ(shared("token" + std::to_string(i)), first[i]) << i;
    }
    EXPECT_NE(shared("token1"), first[1]);
}

TEST_F(SharedClients, ClearForTokenDropsEveryPreferenceAndKindOfThatTokenOnly) {
    constexpr RateLimitPreference PREFERENCES[] = {RateLimitPreference::Optimal, RateLimitPreference::Burst,
                                                   RateLimitPreference::Disabled};
    constexpr TokenKind KINDS[] = {TokenKind::User, TokenKind::Bot};
    std::vector<std::shared_ptr<DiscordApiClient>> ofToken;
    for (auto preference : PREFERENCES) {
        for (auto kind : KINDS) {
            ofToken.push_back(shared("secret", preference, kind));
        }
    }
    // "secret" is a suffix of this token's text, but not of its key after the "|".
    const auto lookalike = shared("not-secret");

    // All six clients of the exact token, every preference and kind, go.
    DiscordApiClient::clearForToken("secret");

    std::size_t index = 0;
    for (auto preference : PREFERENCES) {
        for (auto kind : KINDS) {
            EXPECT_NE(shared("secret", preference, kind), ofToken[index++]);
        }
    }
    EXPECT_EQ(shared("not-secret"), lookalike);

    DiscordApiClient::clearAll();
    // clearAll drops the look-alike too, so a new client is built.
    EXPECT_NE(shared("not-secret"), lookalike);
}
