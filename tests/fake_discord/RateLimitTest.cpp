#include <gtest/gtest.h>

#include "FakeDiscordClient.h"
#include "SmallWorld.h"

namespace json = boost::json;
using sw::fake::RateLimitConfig;
using sw::fake::World;
using sw::fake::testing::Served;

namespace {

RateLimitConfig limits(int limit, double resetAfterSeconds, int globalLimit = 0) {
    RateLimitConfig config;
    config.enabled = true;
    config.limit = limit;
    config.resetAfterSeconds = resetAfterSeconds;
    config.globalLimit = globalLimit;
    return config;
}

class RateLimits : public ::testing::Test {
  protected:
    RateLimits() : served_(World::fromJson(SMALL_WORLD)) {}
    Served served_;
};

}  // namespace

TEST_F(RateLimits, AreOffUnlessAsked) {
    const auto result = served_.get("/api/v10/channels/301");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_header("x-ratelimit-remaining"));
}

TEST_F(RateLimits, EachRouteBucketCountsDownThenAnswers429) {
    // A long window: nothing resets while the test runs.
    served_.server().setRateLimits(limits(2, 60));
    const std::string messages = "/api/v10/channels/301/messages";
    const auto first = served_.get(messages + "?limit=1");
    const auto second = served_.get(messages + "?before=501");
    const auto third = served_.get(messages);
    ASSERT_TRUE(first && second && third);

    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("x-ratelimit-limit"), "2");
    EXPECT_EQ(first->get_header_value("x-ratelimit-remaining"), "1");
    EXPECT_EQ(second->get_header_value("x-ratelimit-remaining"), "0");
    const auto resetAfter = std::stod(first->get_header_value("x-ratelimit-reset-after"));
    EXPECT_GT(resetAfter, 50.0);
    EXPECT_LE(resetAfter, 60.0);
    EXPECT_GT(std::stod(first->get_header_value("x-ratelimit-reset")), 1.7e9);
    EXPECT_FALSE(first->get_header_value("x-ratelimit-bucket").empty());

    EXPECT_EQ(third->status, 429);
    EXPECT_EQ(third->get_header_value("retry-after"), "60");
    EXPECT_FALSE(third->has_header("x-ratelimit-global"));
    const auto body = json::parse(third->body);
    EXPECT_EQ(body.at("message"), "You are being rate limited.");
    EXPECT_EQ(body.at("global"), false);
    EXPECT_GT(body.at("retry_after").as_double(), 50.0);

    // Another route, and the same route of another channel, have their own buckets.
    EXPECT_EQ(served_.get("/api/v10/channels/301")->status, 200);
    EXPECT_EQ(served_.get("/api/v10/channels/303/messages")->status, 200);
    const auto otherChannel = served_.get("/api/v10/guilds/200/channels");
    EXPECT_EQ(otherChannel->get_header_value("x-ratelimit-remaining"), "1");
}

TEST_F(RateLimits, GlobalLimitHoldsEveryRouteOfTheToken) {
    served_.server().setRateLimits(limits(50, 1, 1));
    // The second request may fall into a new second; a third always meets the limit of one per second
    // unless the clock turns twice, so ask until a 429 comes.
    auto limited = served_.get("/api/v10/channels/301");
    for (int i = 0; i < 4 && limited && limited->status != 429; ++i) {
        limited = served_.get(i % 2 ? "/api/v10/users/@me" : "/api/v10/channels/301");
    }
    ASSERT_TRUE(limited);
    ASSERT_EQ(limited->status, 429);
    EXPECT_EQ(limited->get_header_value("x-ratelimit-global"), "true");
    EXPECT_EQ(json::parse(limited->body).at("global"), true);
    EXPECT_FALSE(limited->get_header_value("retry-after").empty());
}
