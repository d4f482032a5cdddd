#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/discord/Cancellation.h"
#include "engine/discord/Clock.h"
#include "engine/net/HttpClient.h"

namespace sw::discord {

// Discord's limits as one token meets them, learned from the answers and kept so that requests
// made at the same time by many threads do not run into a 429: the per-route buckets (which
// route belongs to which bucket, how many requests a bucket has left, when it refills) and the
// global rate over all routes, once the server has shown that it limits at all.
//
// Before a request, acquire hands out a slot: while a bucket is unknown only one request probes
// it and the others wait for its answer; then slots go out up to what the bucket has left, and
// the rest wait until it refills. Every wait wakes when the caller's cancellation fires. Safe to
// share between threads; what it remembers is bounded.
class BucketLimits {
  public:
    // Discord's global limit: requests per second of one token over every route.
    static constexpr std::size_t GLOBAL_REQUESTS_PER_SECOND = 50;
    // The global window as counted here: a second plus slack for the time a request takes to
    // reach Discord, so requests sent a second apart never land in one of Discord's windows.
    static constexpr std::chrono::milliseconds GLOBAL_WINDOW{1100};
    // Routes and buckets remembered before finished ones are forgotten.
    static constexpr std::size_t REMEMBERED = 1024;

    // A granted request. Hand it the answer (record) so the bucket is learned; a slot dropped
    // without an answer (transport failure, cancel) releases its probe so another can go.
    class Slot {
      public:
        Slot() = default;
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot();

        // Reads the answer's rate-limit headers into the bucket; once per slot.
        void record(const net::HttpResponse& response);

      private:
        friend class BucketLimits;
        BucketLimits* owner_ = nullptr;
        std::string route_;
        std::string bucket_;  // the key the slot was granted under; "" for a route without limits
        std::uint64_t generation_ = 0;
        bool probe_ = false;
    };

    explicit BucketLimits(Clock& clock);

    // Waits until a request to this route (see routeKey) may start and gives its slot. Raises
    // OperationCancelled when the cancellation fires first.
    Slot acquire(std::string_view route, const Cancellation* cancellation = nullptr);

  private:
    struct Bucket {
        bool known = false;    // remaining and resetAtMs describe the current window
        bool probing = false;  // a request is finding out the window
        long long remaining = 0;
        std::int64_t resetAtMs = 0;
        std::uint64_t generation = 0;  // changes with every window, so late answers are told apart
    };

    Slot grant(std::string_view route, std::string bucket, const Bucket* state, bool probe,
               std::int64_t nowMs);
    void learn(const Slot& slot, const net::HttpResponse& response);
    void release(const Slot& slot);
    void forgetFinished(std::int64_t nowMs);
    // Drops lock for the wait and takes it again.
    void sleepUnlocked(std::unique_lock<std::mutex>& lock, std::int64_t ms, const Cancellation* cancellation);

    Clock& clock_;
    std::mutex mutex_;
    std::condition_variable changed_;                         // a probe answered or gave up
    std::map<std::string, std::string, std::less<>> routes_;  // route → bucket key ("": no limits)
    std::map<std::string, Bucket, std::less<>> buckets_;      // bucket key (hash and major id) → state
    std::deque<std::int64_t> recentStarts_;  // the last GLOBAL_REQUESTS_PER_SECOND grants, oldest first
    // Set by the first answer that announced limits. A server that never does (a local stand-in
    // without limits) is not held to Discord's global rate either.
    bool limitsAnnounced_ = false;
};

}  // namespace sw::discord
