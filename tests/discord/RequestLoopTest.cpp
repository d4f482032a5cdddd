/*
 * Drives DiscordApiClient::fetch against the fake server with scripted answers, then reads back
 * every sleep the FakeClock recorded. The tests pin down the request loop: how long a 429 waits,
 * how advisory bucket headers hold back a route's next request, and how a global limit holds back
 * a whole shared client. They also count the retries for rate limits, server errors and transport
 * failures, and check which statuses return at once, which token is sent, and how cancellation
 * ends a wait. Scripted answers are used in order; once they run out, the server answers 200,
 * which the retry tests rely on.
 */
#include <gtest/gtest.h>

#include <thread>

#include "FakeDiscordFixture.h"

using sw::discord::DiscordApiClient;
using sw::discord::DiscordErrorKind;
using sw::discord::RateLimitPreference;
using sw::discord::TokenKind;
using sw::fake::ScriptedResponse;
using Sleeps = std::vector<std::int64_t>;

namespace {

constexpr const char* ME = "/users/@me";
constexpr const char* ME_PATH = "/api/v10/users/@me";
constexpr const char* GUILDS = "/users/@me/guilds";
constexpr const char* GUILDS_PATH = "/api/v10/users/@me/guilds";

ScriptedResponse answer(int status, std::vector<std::pair<std::string, std::string>> headers = {},
                        std::string body = "{}") {
    ScriptedResponse response;
    response.status = status;
    response.headers = std::move(headers);
    response.body = std::move(body);
    return response;
}

// An answer that closes the connection without replying, which the client reports as a Transport
// failure once retries run out.
ScriptedResponse dropped() {
    ScriptedResponse response;
    response.dropConnection = true;
    return response;
}

}  // namespace

class RequestLoop : public sw::discord::testing::FakeDiscordTest {
  protected:
    // Calls go through sharedFor, so the same preference and kind give back one cached client with
    // its rate-limit state; the token follows the kind.
    std::shared_ptr<DiscordApiClient> client(RateLimitPreference preference = RateLimitPreference::Optimal,
                                             TokenKind kind = TokenKind::User) {
        return DiscordApiClient::sharedFor(context_, kind == TokenKind::Bot ? BOT_TOKEN : USER_TOKEN,
                                           preference, kind);
    }
};

TEST_F(RequestLoop, RateLimitedRequestWaitsRetryAfterPlusOneSecondAlone) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::int64_t expectedWaitMs;
    } cases[] = {
        {"header seconds", {{"retry-after", "2.5"}}, R"({"retry_after": 9})", 3500},
        {"header date in the past", {{"retry-after", "Wed, 21 Oct 2015 07:28:00 GMT"}}, "{}", 1000},
        {"body only", {}, R"({"message": "You are being rate limited.", "retry_after": 0.25})", 1250},
        {"unreadable header, body", {{"retry-after", "soon"}}, R"({"retry_after": 3})", 4000},
        {"neither", {}, R"({"message": "You are being rate limited."})", 2000},
        {"body not JSON", {}, "<html>slow down</html>", 2000},
        {"capped", {{"retry-after", "120"}}, "{}", 60000},
    };
    // The wait is retry-after plus 1000 ms, with no jitter. A header of 2.5 s gives 3500 and wins
    // over the body's 9, and a past date gives 1000. The body's retry_after counts when the header
    // is missing or unreadable, 1 s is assumed when neither is usable, and the total is capped at
    // 60000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh client, so no bucket or cooldown from the previous case
        // carries over.
        DiscordApiClient::clearAll();
        clock_.clearSleeps();
        server_.clearRequests();
        server_.script(ME_PATH, {answer(429, c.headers, c.body)});

        const auto response = client()->fetch(ME);

        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(clock_.sleeps(), Sleeps{c.expectedWaitMs});
        EXPECT_EQ(requestedPaths(), (std::vector<std::string>{ME_PATH, ME_PATH}));
        // Only this request waited: the client as a whole is not held back.
        EXPECT_EQ(client()->rateLimiter().globalResetTimestamp(), 0);
    }
}

TEST_F(RequestLoop, AdvisoryHeadersHoldTheRoutesNextRequestUnderEachPreference) {
    struct Case {
        RateLimitPreference preference;
        TokenKind kind;
        Sleeps expected;
    } cases[] = {
        // The bucket refills 0.4 s after the answer; a quarter second of slack follows.
        {RateLimitPreference::Optimal, TokenKind::User, {650}},
        {RateLimitPreference::Optimal, TokenKind::Bot, {650}},
        {RateLimitPreference::Burst, TokenKind::User, {650}},
        {RateLimitPreference::Burst, TokenKind::Bot, {}},
        {RateLimitPreference::Disabled, TokenKind::User, {}},
        {RateLimitPreference::Disabled, TokenKind::Bot, {}},
    };
    const std::vector<std::pair<std::string, std::string>> exhausted = {
        {"x-ratelimit-bucket", "me"}, {"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset-after", "0.4"}};
    // Only the third fetch records a sleep: Optimal waits for both token kinds, Burst only for
    // user tokens, Disabled never.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sw::discord::preferenceName(c.preference)) + " " +
                     std::string(sw::discord::tokenKindName(c.kind)));
        clock_.clearSleeps();
        server_.script(ME_PATH, {answer(200, exhausted)});
        // The answer comes back at once; the route's next request waits for the refill, and a
        // request to another route does not.
        EXPECT_EQ(client(c.preference, c.kind)->fetch(ME).status, 200);
        EXPECT_TRUE(clock_.sleeps().empty());
        EXPECT_EQ(client(c.preference, c.kind)->fetch(GUILDS).status, 200);
        EXPECT_TRUE(clock_.sleeps().empty());
        EXPECT_EQ(client(c.preference, c.kind)->fetch(ME).status, 200);
        EXPECT_EQ(clock_.sleeps(), c.expected);
    }

    // A 429 carrying them waits its retry-after, by which time the bucket has refilled.
    clock_.clearSleeps();
    auto limited = exhausted;
    limited.emplace_back("retry-after", "1");
    server_.script(ME_PATH, {answer(429, limited)});
    // A retry-after of 1 gives 1000 + 1000 = 2000 ms; the 0.4 s refill falls inside it, so the
    // retry adds no second sleep.
    EXPECT_EQ(client()->fetch(ME).status, 200);
    EXPECT_EQ(clock_.sleeps(), (Sleeps{2000}));
}

TEST_F(RequestLoop, GlobalRateLimitHoldsBackEveryRequestOfTheSharedClient) {
    // x-ratelimit-global makes this 429 client-wide: 5 s plus the 1 s slack puts the global reset
    // 6000 ms after now.
    server_.script(GUILDS_PATH, {answer(429, {{"retry-after", "5"}, {"x-ratelimit-global", "true"}})});
    const std::int64_t limitedAt = clock_.nowMs();

    // While the limited request sits out its cooldown, another job starts a request on the same
    // shared client, and a third on a client of another token.
    int otherJobStatus = 0;
    Sleeps sleepsOfOtherToken;
    // The hook runs inside the limited request's own sleep, before time moves on, so the global
    // reset is still pending when the other requests start.
    clock_.onNextSleep([&] {
        EXPECT_EQ(client()->rateLimiter().globalResetTimestamp(), limitedAt + 6000);
        // Joined at once, so the other job's 6000 ms sleep is recorded second and its request
        // reaches the server before the retried guilds request.
        std::thread otherJob([&] { otherJobStatus = client()->fetch(ME).status; });
        otherJob.join();
        const auto before = clock_.sleeps();
        // A client of another token has a limiter of its own, so the global cooldown does not hold
        // it back.
        DiscordApiClient::sharedFor(context_, "another-token")->fetch(ME);
        const auto after = clock_.sleeps();
        // Only the sleeps this call added are kept, by skipping the count seen before it.
        sleepsOfOtherToken.assign(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end());
    });

    EXPECT_EQ(client()->fetch(GUILDS).status, 200);
    EXPECT_EQ(otherJobStatus, 200);
    // Both requests of the shared client waited the full 6 s before they started.
    EXPECT_EQ(clock_.sleeps(), (Sleeps{6000, 6000}));
    EXPECT_TRUE(sleepsOfOtherToken.empty());
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{GUILDS_PATH, ME_PATH, ME_PATH, GUILDS_PATH}));
}

TEST_F(RequestLoop, NinthRateLimitAnswerIsReturned) {
    // Eight retries: each 429 with retry-after 0 waits 0 + 1000 ms, and the ninth answer is handed
    // back as it is.
    server_.script(ME_PATH, std::vector<ScriptedResponse>(9, answer(429, {{"retry-after", "0"}})));
    const auto response = client()->fetch(ME);
    EXPECT_EQ(response.status, 429);
    EXPECT_EQ(clock_.sleeps(), Sleeps(8, 1000));
    EXPECT_EQ(server_.requests().size(), 9u);
}

TEST_F(RequestLoop, ServerErrorsBackOffThreeTimesThenTheAnswerIsReturned) {
    // Backoff starts at 2 s, doubles, and adds the 500 ms jitter: 2500, 4500, 8500; the fourth 502
    // is returned.
    server_.script(ME_PATH, std::vector<ScriptedResponse>(4, answer(502, {}, "Bad Gateway")));
    const auto response = client()->fetch(ME);
    EXPECT_EQ(response.status, 502);
    // 2, 4 and 8 s, each with the jitter.
    EXPECT_EQ(clock_.sleeps(), (Sleeps{2500, 4500, 8500}));
    EXPECT_EQ(server_.requests().size(), 4u);

    // Transport failures and server errors draw on the same three retries. The connection is
    // closed before the drop so the HTTP client cannot quietly retry on a fresh one.
    clock_.clearSleeps();
    server_.script(ME_PATH, {answer(503, {{"Connection", "close"}}), dropped(), answer(500), answer(504)});
    EXPECT_EQ(client()->fetch(ME).status, 504);
    EXPECT_EQ(clock_.sleeps(), (Sleeps{2500, 4500, 8500}));

    // A recovery ends the loop with the good answer.
    clock_.clearSleeps();
    server_.script(ME_PATH, {answer(500)});
    EXPECT_EQ(client()->fetch(ME).status, 200);
    EXPECT_EQ(clock_.sleeps(), Sleeps{2500});
}

TEST_F(RequestLoop, OtherStatusesAreReturnedAtOnce) {
    // Other successes and client errors are neither retried nor waited on.
    for (int status : {201, 204, 400, 403, 404}) {
        clock_.clearSleeps();
        server_.script(ME_PATH, {answer(status, {}, "")});
        EXPECT_EQ(client()->fetch(ME).status, status);
        EXPECT_TRUE(clock_.sleeps().empty()) << status;
    }
}

TEST_F(RequestLoop, TransportFailuresBackOffThreeTimesThenRaise) {
    server_.script(ME_PATH, std::vector<ScriptedResponse>(4, dropped()));
    EXPECT_EQ(errorKindOf([&] { client()->fetch(ME); }), DiscordErrorKind::Transport);
    EXPECT_EQ(clock_.sleeps(), (Sleeps{2500, 4500, 8500}));

    // Nothing listening at all.
    clock_.clearSleeps();
    // After stop nothing listens on the port; a context with zero jitter shows the bare backoff of
    // 2000, 4000 and 8000 ms.
    const int port = server_.port();
    server_.stop();
    auto context = std::make_shared<const sw::discord::ApiContext>(sw::discord::ApiContext{
        http_, sw::discord::Endpoints::forOrigin("http://127.0.0.1:" + std::to_string(port)), clock_,
        [] { return std::chrono::milliseconds{0}; }});
    DiscordApiClient unreachable(context, USER_TOKEN);
    EXPECT_EQ(errorKindOf([&] { unreachable.fetch(ME); }), DiscordErrorKind::Transport);
    EXPECT_EQ(clock_.sleeps(), (Sleeps{2000, 4000, 8000}));
}

TEST_F(RequestLoop, SendsTheTokenUnlessTheCallerAuthorizes) {
    // The bot client sends its token with the Bot prefix. The user client is then given a full URL
    // and an authorization header, so the server sees that header in place of the user token, and
    // the URL still reaches the API path.
    EXPECT_EQ(client(RateLimitPreference::Optimal, TokenKind::Bot)->fetch(ME).status, 200);
    EXPECT_EQ(client()->fetch(server_.origin() + ME_PATH, {{{"authorization", BOT_TOKEN}}}).status, 200);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(headerOf(requests[0], "Authorization"), BOT_TOKEN);
    EXPECT_EQ(headerOf(requests[1], "Authorization"), BOT_TOKEN);
    EXPECT_EQ(requests[1].path, ME_PATH);
}

TEST_F(RequestLoop, CancellationWakesEveryWaitAndStopsTheRequest) {
    sw::discord::Cancellation cancellation;
    DiscordApiClient::FetchOptions options;
    options.cancellation = &cancellation;

    // Cancelled during a rate-limit wait: no further attempt is made.
    server_.script(ME_PATH, {answer(429, {{"retry-after", "30"}})});
    // The hook cancels inside the 31 s rate-limit sleep, so no time passes, fetch throws
    // OperationCancelled, and no retry is sent.
    clock_.onNextSleep([&] { cancellation.cancel(); });
    EXPECT_THROW(client()->fetch(ME, options), sw::discord::OperationCancelled);
    EXPECT_EQ(server_.requests().size(), 1u);

    // Already cancelled: nothing is sent, not even after a global cooldown.
    client()->rateLimiter().updateGlobal(30);
    EXPECT_THROW(client()->fetch(ME, options), sw::discord::OperationCancelled);
    EXPECT_EQ(server_.requests().size(), 1u);
}
