/*
 * Checks the rate-limit emulation. It is off by default. Once it is set with setRateLimits, it
 * gives per-route buckets counted per channel, a global per-token limit, a hidden shared limit
 * across tokens, and bare 429s from the edge. It also tracks invalid requests, warns through the
 * request log and onWarning, and can bound the request log. limits() builds a config with only the
 * route and global limits on, and each test changes what it needs. onRequest and onWarning
 * callbacks let a test follow the answers as the server records them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeDiscordClient.h"
#include "SmallWorld.h"

namespace json = boost::json;
using sw::fake::RateLimitConfig;
using sw::fake::World;
using sw::fake::testing::Served;

namespace {

// Starts from realistic() but switches off the shared and edge answers. globalLimit defaults to 0;
// the tests that leave it at 0 make several requests and expect no global 429.
RateLimitConfig limits(int limit, double resetAfterSeconds, int globalLimit = 0) {
    RateLimitConfig config = RateLimitConfig::realistic();
    config.sharedEvery = 0;
    config.edgeEvery = 0;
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

// With no config set, answers carry no rate-limit headers.
TEST_F(RateLimits, AreOffUnlessAsked) {
    const auto result = served_.get("/api/v10/channels/301");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_header("x-ratelimit-remaining"));
}

TEST_F(RateLimits, EachRouteBucketCountsDownThenAnswers429) {
    // A long window: nothing resets while the test runs.
    served_.server().setRateLimits(limits(2, 60));
    // All three requests hit one bucket, because the query string plays no part: limit 2 leaves
    // remaining 1, then 0, and then the third request gets a 429.
    const std::string messages = "/api/v10/channels/301/messages";
    const auto first = served_.get(messages + "?limit=1");
    const auto second = served_.get(messages + "?before=501");
    const auto third = served_.get(messages);
    ASSERT_TRUE(first && second && third);

    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("x-ratelimit-limit"), "2");
    EXPECT_EQ(first->get_header_value("x-ratelimit-remaining"), "1");
    EXPECT_EQ(second->get_header_value("x-ratelimit-remaining"), "0");
    // The 60 second window has only just started, so reset-after lies between 50 and 60.
    const auto resetAfter = std::stod(first->get_header_value("x-ratelimit-reset-after"));
    EXPECT_GT(resetAfter, 50.0);
    EXPECT_LE(resetAfter, 60.0);
    // reset is an absolute Unix time in seconds, checked only against a fixed floor.
    EXPECT_GT(std::stod(first->get_header_value("x-ratelimit-reset")), 1.7e9);
    EXPECT_FALSE(first->get_header_value("x-ratelimit-bucket").empty());

    EXPECT_EQ(third->status, 429);
    // retry-after is sent in whole seconds, 60, while the body's retry_after is just above 50.
    EXPECT_EQ(third->get_header_value("retry-after"), "60");
    EXPECT_FALSE(third->has_header("x-ratelimit-global"));
    const auto body = json::parse(third->body);
    EXPECT_EQ(body.at("message"), "You are being rate limited.");
    EXPECT_EQ(body.at("global"), false);
    EXPECT_GT(body.at("retry_after").to_number<double>(), 50.0);

    // Another route, and the same route of another channel, have their own buckets.
    EXPECT_EQ(served_.get("/api/v10/channels/301")->status, 200);
    // The same route on channel 303 has its own count, and the guild channel route starts fresh at
    // remaining 1.
    EXPECT_EQ(served_.get("/api/v10/channels/303/messages")->status, 200);
    const auto otherChannel = served_.get("/api/v10/guilds/200/channels");
    EXPECT_EQ(otherChannel->get_header_value("x-ratelimit-remaining"), "1");
}

TEST_F(RateLimits, GlobalLimitHoldsEveryRouteOfTheToken) {
    // The route limit of 50 is never reached, so any 429 here comes from the global limit of one
    // request per second.
    served_.server().setRateLimits(limits(50, 1, 1));
    // The second request may fall into a new second; a third always meets the limit of one per second
    // unless the clock turns twice, so ask until a 429 comes.
    auto limited = served_.get("/api/v10/channels/301");
    // At most five requests, alternating between two routes, which also shows that the global
    // limit spans routes.
    for (int i = 0; i < 4 && limited && limited->status != 429; ++i) {
        limited = served_.get(i % 2 ? "/api/v10/users/@me" : "/api/v10/channels/301");
    }
    ASSERT_TRUE(limited);
    ASSERT_EQ(limited->status, 429);
    EXPECT_EQ(limited->get_header_value("x-ratelimit-global"), "true");
    EXPECT_EQ(json::parse(limited->body).at("global"), true);
    EXPECT_FALSE(limited->get_header_value("retry-after").empty());
}

// With limit 1, the messages routes of channels 301 and 303 both pass: they share the same bucket
// hash but keep separate counts, while the channel route gets a different hash.
TEST_F(RateLimits, BucketHashIsTheRoutesWhileEachChannelCountsApart) {
    served_.server().setRateLimits(limits(1, 60));
    const auto general = served_.get("/api/v10/channels/301/messages");
    const auto thread = served_.get("/api/v10/channels/303/messages");
    const auto channel = served_.get("/api/v10/channels/301");
    ASSERT_TRUE(general && thread && channel);
    EXPECT_EQ(general->status, 200);
    EXPECT_EQ(thread->status, 200);
    EXPECT_EQ(general->get_header_value("x-ratelimit-bucket"),
              thread->get_header_value("x-ratelimit-bucket"));
    EXPECT_NE(general->get_header_value("x-ratelimit-bucket"),
              channel->get_header_value("x-ratelimit-bucket"));
    const auto limited = served_.get("/api/v10/channels/301/messages");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    // A plain decimal, never exponent notation.
    EXPECT_THAT(limited->body, testing::ContainsRegex(R"("retry_after":[0-9]+(\.[0-9]+)?[,}])"));
    // A route-bucket 429 reports scope "user".
    EXPECT_EQ(limited->get_header_value("x-ratelimit-scope"), "user");
}

// The third request to the channel, counting both tokens, meets the shared limit. Its headers say
// 4 of 5 remain, this token having used one. retry-after rounds 1.25 up to 2, while the body keeps
// 1.25. After two more passes, the next rate-limited answer, the second one, comes from the edge.
TEST_F(RateLimits, HiddenSharedLimitAndEdgeAnswers) {
    auto config = limits(5, 60);
    config.sharedEvery = 3;
    config.sharedRetryAfterSeconds = 1.25;
    config.edgeEvery = 2;
    served_.server().setRateLimits(config);
    std::vector<std::string> followed;  // status and 429 scope of each answer, as a follower sees them
    // The callback gets each logged request with its status and 429 scope; the edge answer has an
    // empty scope.
    served_.server().onRequest([&followed](const sw::fake::LoggedRequest& request) {
        followed.push_back(std::to_string(request.status) + " " + request.limitScope);
    });
    const std::string messages = "/api/v10/channels/301/messages";
    // The shared limit counts every token's requests to the channel.
    EXPECT_EQ(served_.get(messages)->status, 200);
    EXPECT_EQ(served_.get(messages, "Bot bot-token")->status, 200);
    const auto shared = served_.get(messages);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->status, 429);
    EXPECT_EQ(shared->get_header_value("x-ratelimit-scope"), "shared");
    EXPECT_EQ(shared->get_header_value("x-ratelimit-remaining"), "4");
    EXPECT_EQ(shared->get_header_value("retry-after"), "2");
    EXPECT_NE(shared->body.find(R"("retry_after":1.25)"), std::string::npos) << shared->body;
    EXPECT_EQ(json::parse(shared->body).at("global"), false);

    EXPECT_EQ(served_.get(messages)->status, 200);
    EXPECT_EQ(served_.get(messages)->status, 200);
    // The second rate-limited answer comes from the edge: no body, no headers to go by.
    const auto edge = served_.get(messages);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->status, 429);
    EXPECT_TRUE(edge->body.empty());
    EXPECT_FALSE(edge->has_header("retry-after"));
    EXPECT_FALSE(edge->has_header("x-ratelimit-remaining"));

    // Clearing the callback stops the server from writing into followed before it is checked.
    served_.server().onRequest({});
    EXPECT_THAT(followed, ::testing::ElementsAre("200 ", "200 ", "429 shared", "200 ", "200 ", "429 "));
    const auto logged = served_.server().requests();
    ASSERT_EQ(logged.size(), 6u);
    EXPECT_EQ(logged[2].status, 429);
    EXPECT_EQ(logged[2].limitScope, "shared");
}

// With invalidRequestLimit 2, the third 401, 403 or 429 of a token logs a warning, and so does the
// fourth. onWarning is called only for the first, as the final check shows. The 401 for the
// unknown token "nobody" is counted apart from user 100 and logs nothing.
TEST_F(RateLimits, InvalidRequestsPastTheLimitAreWarnedOfInTheLog) {
    RateLimitConfig config;  // the rest of the emulation stays off
    config.invalidRequestLimit = 2;
    served_.server().setRateLimits(config);
    std::vector<std::string> warnings;
    served_.server().onWarning([&](const std::string& warning) { warnings.push_back(warning); });
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(served_.get("/api/v10/channels/302")->status, 403);
    }
    EXPECT_EQ(served_.get("/api/v10/users/@me", "nobody")->status, 401);
    const auto log = served_.server().requests();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[1].warning.empty());
    EXPECT_NE(log[2].warning.find("the token of user 100 has had 3 answers 401, 403 or 429"),
              std::string::npos)
        << log[2].warning;
    EXPECT_FALSE(log[3].warning.empty());
    EXPECT_TRUE(log[4].warning.empty());  // unknown tokens count apart
    EXPECT_EQ(warnings, std::vector<std::string>{log[2].warning});
}

// With a limit of 2, the oldest entry is dropped and the newest two stay in order.
TEST_F(RateLimits, RequestLogCanBeBounded) {
    served_.server().setRequestLogLimit(2);
    for (const auto* path : {"/api/v10/users/@me", "/api/v10/channels/301", "/api/v10/guilds/200"}) {
        served_.get(path);
    }
    const auto log = served_.server().requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/api/v10/channels/301");
    EXPECT_EQ(log[1].path, "/api/v10/guilds/200");
}
