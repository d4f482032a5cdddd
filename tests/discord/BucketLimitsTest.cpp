#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FakeClock.h"
#include "engine/discord/BucketLimits.h"
#include "engine/discord/RouteKey.h"

using sw::discord::BucketLimits;
using sw::discord::Cancellation;
using sw::discord::OperationCancelled;
using sw::discord::testing::FakeClock;
using Sleeps = std::vector<std::int64_t>;

namespace {

constexpr const char* MEMBERS = "/guilds/1/members/{id}";

sw::net::HttpResponse answer(std::string remaining, std::string resetAfter, std::string bucket = "members") {
    sw::net::HttpResponse response;
    response.status = 200;
    response.headers = {{"x-ratelimit-bucket", std::move(bucket)},
                        {"x-ratelimit-remaining", std::move(remaining)},
                        {"x-ratelimit-reset-after", std::move(resetAfter)}};
    return response;
}

// Runs acquire on a thread of its own; `granted` turns true once it returns.
struct Waiter {
    explicit Waiter(BucketLimits& limits, const char* route, const Cancellation* cancellation = nullptr)
        : thread([this, &limits, route, cancellation] {
              try {
                  slot = limits.acquire(route, cancellation);
                  granted = true;
              } catch (const OperationCancelled&) {
                  cancelled = true;
              }
          }) {}
    // Nothing can be proved about a thread that was never let through; a short look suffices to
    // catch one that was let through too early.
    bool heldBack() {
        std::this_thread::sleep_for(std::chrono::milliseconds{100});
        return !granted && !cancelled;
    }
    BucketLimits::Slot slot;
    std::atomic<bool> granted{false};
    std::atomic<bool> cancelled{false};
    std::thread thread;
};

}  // namespace

TEST(BucketLimits, UnknownBucketIsProbedOnceThenHandsOutWhatIsLeftUntilItRefills) {
    FakeClock clock;
    BucketLimits limits(clock);
    BucketLimits::Slot probe = limits.acquire(MEMBERS);
    Waiter second(limits, MEMBERS);
    EXPECT_TRUE(second.heldBack());

    probe.record(answer("2", "1.5"));
    second.thread.join();
    EXPECT_TRUE(second.granted);
    limits.acquire(MEMBERS).record(answer("0", "1.5"));
    EXPECT_TRUE(clock.sleeps().empty());

    // Empty: the next request waits for the refill (plus a quarter second) and probes again.
    BucketLimits::Slot afterRefill = limits.acquire(MEMBERS);
    EXPECT_EQ(clock.sleeps(), Sleeps{1750});
    Waiter behindTheProbe(limits, MEMBERS);
    EXPECT_TRUE(behindTheProbe.heldBack());
    afterRefill.record(answer("4", "5"));
    behindTheProbe.thread.join();
    EXPECT_TRUE(behindTheProbe.granted);
}

TEST(BucketLimits, ProbeWithoutAnswerLetsAnotherGoAndRoutesWithoutLimitsRunFreely) {
    FakeClock clock;
    BucketLimits limits(clock);
    std::optional<BucketLimits::Slot> failed = limits.acquire("/users/@me");
    Waiter next(limits, "/users/@me");
    EXPECT_TRUE(next.heldBack());
    failed.reset();  // a transport failure: no answer to learn from
    next.thread.join();
    ASSERT_TRUE(next.granted);

    sw::net::HttpResponse unlimited;
    unlimited.status = 200;
    next.slot.record(unlimited);
    // Answers without limits: requests to the route no longer wait for each other.
    BucketLimits::Slot a = limits.acquire("/users/@me");
    BucketLimits::Slot b = limits.acquire("/users/@me");
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST(BucketLimits, CancellationWakesEveryWait) {
    FakeClock clock;
    BucketLimits limits(clock);
    Cancellation cancellation;
    BucketLimits::Slot probe = limits.acquire(MEMBERS);
    Waiter held(limits, MEMBERS, &cancellation);
    EXPECT_TRUE(held.heldBack());
    cancellation.cancel();
    held.thread.join();
    EXPECT_TRUE(held.cancelled);

    // Waiting for a refill, too.
    probe.record(answer("0", "30"));
    EXPECT_THROW(limits.acquire(MEMBERS, &cancellation), OperationCancelled);
}

TEST(BucketLimits, GlobalRateHoldsTheRequestAfterFiftyInASecondOnceLimitsAreAnnounced) {
    FakeClock clock;
    BucketLimits limits(clock);
    // A server that announces no limits is not paced.
    for (int i = 0; i < 60; ++i) {
        limits.acquire("/channels/" + std::to_string(i));
    }
    EXPECT_TRUE(clock.sleeps().empty());

    // Once one has, the requests of the last 1.1 s count: the fiftieth and later wait.
    limits.acquire("/users/@me").record(answer("5", "1", "me"));
    EXPECT_TRUE(clock.sleeps().empty());
    limits.acquire("/guilds/1");
    EXPECT_EQ(clock.sleeps(), Sleeps{1100});
    clock.clearSleeps();
    for (int i = 0; i < 49; ++i) {
        limits.acquire("/guilds/" + std::to_string(i + 2));
    }
    EXPECT_TRUE(clock.sleeps().empty());
    limits.acquire("/guilds/99");
    EXPECT_EQ(clock.sleeps(), Sleeps{1100});
}

TEST(RouteKey, KeepsTheMajorIdAndFoldsTheOthers) {
    const std::pair<const char*, const char*> cases[] = {
        {"/channels/12/messages?limit=100&before=34", "/channels/12/messages"},
        {"/guilds/9/members/55", "/guilds/9/members/{id}"},
        {"/channels/1/messages/2/reactions/%F0%9F%91%8D?limit=100",
         "/channels/1/messages/{id}/reactions/{id}"},
        {"/invites/abc", "/invites/{id}"},
        {"/users/@me/guilds", "/users/@me/guilds"},
        {"/channels/7/threads/archived/public?before=2024", "/channels/7/threads/archived/public"},
    };
    for (const auto& [endpoint, expected] : cases) {
        EXPECT_EQ(sw::discord::routeKey(endpoint), expected) << endpoint;
    }
    EXPECT_EQ(sw::discord::majorParameter("/guilds/9/members/{id}"), "9");
    EXPECT_EQ(sw::discord::majorParameter("/users/@me"), "");
}
