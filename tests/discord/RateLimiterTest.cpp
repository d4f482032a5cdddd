/*
 * Checks RateLimiter on virtual time. It covers the advisory wait derived from remaining and
 * reset-after values and the global cooldown. It also checks that the real SystemClock wakes from
 * a sleep once its Cancellation fires.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "FakeClock.h"
#include "engine/discord/RateLimiter.h"

using sw::discord::RateLimiter;
using sw::discord::RateLimitPreference;
using sw::discord::TokenKind;
using sw::discord::testing::FakeClock;

TEST(RateLimiter, AdvisoryWaitFollowsRemainingAndResetAfter) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double INF = std::numeric_limits<double>::infinity();
    struct Case {
        double remaining;
        double resetAfter;
        std::int64_t expectedMs;
    } cases[] = {
        {0, 0.4, 1400},   {0, 0, 1000}, {-1, 2.25, 3250}, {1, 5, 0},   {0, 59.5, 60000},
        {0, 3600, 60000}, {0, -5, 0},   {NaN, 0.4, 0},    {0, NaN, 0}, {0, INF, 0},
    };
    FakeClock clock;
    const RateLimiter limiter(RateLimitPreference::Optimal, TokenKind::User, clock);
    // A wait is reset-after plus 1000 ms when nothing remains: 0.4 s gives 1400 and 2.25 s with
    // remaining -1 gives 3250. Any remaining gives 0, long resets cap at 60000, and negative, NaN
    // or infinite inputs give 0.
    for (const auto& c : cases) {
        EXPECT_EQ(limiter.applyAdvisoryLimit(c.remaining, c.resetAfter).count(), c.expectedMs)
            << c.remaining << " / " << c.resetAfter;
    }
}

TEST(RateLimiter, GlobalCooldownIsWaitedOutOnceAndReplacedByTheLatest) {
    FakeClock clock(10'000);
    RateLimiter limiter(RateLimitPreference::Disabled, TokenKind::Bot, clock);
    EXPECT_EQ(limiter.globalResetTimestamp(), 0);
    limiter.acquire();
    EXPECT_TRUE(clock.sleeps().empty());

    // With the clock at 10000, a 5 s cooldown ends at 15000; each update overwrites the end, so
    // 2.5 s moves it back to 12500.
    limiter.updateGlobal(5);
    EXPECT_EQ(limiter.globalResetTimestamp(), 15'000);
    // A shorter cooldown replaces a longer one.
    limiter.updateGlobal(2.5);
    EXPECT_EQ(limiter.globalResetTimestamp(), 12'500);
    clock.advance(500);
    // At 10500 the acquire sleeps the 2000 ms left; the next acquire finds the cooldown over and
    // sleeps no more.
    limiter.acquire();
    EXPECT_EQ(clock.sleeps(), std::vector<std::int64_t>{2'000});
    limiter.acquire();
    EXPECT_EQ(clock.sleeps().size(), 1u);

    // The clock now stands at 12500: 600 s is capped to 60 s from now, and a negative value puts
    // the end at now.
    limiter.updateGlobal(600);
    EXPECT_EQ(limiter.globalResetTimestamp(), 12'500 + 60'000);
    limiter.updateGlobal(-3);
    EXPECT_EQ(limiter.globalResetTimestamp(), 12'500);
}

TEST(SystemClock, CancellationWakesASleepingThreadAtOnce) {
    sw::discord::Cancellation cancellation;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
        cancellation.cancel();
    });
    // Without the wake-up this would block for an hour.
    sw::discord::SystemClock::instance().sleepFor(std::chrono::hours{1}, &cancellation);
    canceller.join();
    EXPECT_TRUE(cancellation.cancelled());
    // Once cancelled, waitFor returns true at once instead of blocking.
    EXPECT_TRUE(cancellation.waitFor(std::chrono::hours{1}));
}
