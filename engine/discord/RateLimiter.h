#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/discord/BucketLimits.h"
#include "engine/discord/Clock.h"
#include "engine/discord/RateLimitPreference.h"
#include "engine/discord/TokenKind.h"

namespace sw::discord {

// The rate-limit state of one REST client: whether advisory headers are honoured, the global
// cooldown that every request of the client waits out before it starts, and, when advisory
// headers are honoured, the token's learned buckets and global rate, so that parallel requests
// wait for their turn instead of meeting a 429. Safe to share between threads.
class RateLimiter {
  public:
    // Every wait the client imposes stays within a minute, so an endlessly limiting host cannot
    // hold an export forever.
    static constexpr double MAX_WAIT_SECONDS = 60.0;

    // `seconds` clamped to 0 to MAX_WAIT_SECONDS (not a finite number: 0), in milliseconds.
    static std::chrono::milliseconds boundedWait(double seconds);

    // `buckets`: the token's learned limits (see TokenLimits); none: only the answers in hand count.
    RateLimiter(RateLimitPreference preference, TokenKind tokenKind, Clock& clock,
                std::shared_ptr<BucketLimits> buckets = nullptr);

    RateLimitPreference preference() const { return preference_; }
    TokenKind tokenKind() const { return tokenKind_; }
    // Wall-clock milliseconds before which no request may start; 0 when none was ever set.
    std::int64_t globalResetTimestamp() const { return globalResetTimestamp_.load(); }

    // "Burst" stops honouring advisory headers for bots only; "Disabled" for everyone.
    bool respectAdvisory() const;
    // Advisory headers are honoured through the token's buckets, before each request, rather
    // than by a wait after the answer (applyAdvisoryLimit).
    bool tracksBuckets() const { return buckets_ != nullptr && respectAdvisory(); }

    // How long the request in hand waits after a response that carried the advisory headers.
    // Values that are not finite numbers (headers that did not parse) mean no wait.
    std::chrono::milliseconds applyAdvisoryLimit(double remaining, double resetAfterSeconds) const;

    // Waits out the global cooldown, once: a cooldown started while sleeping is not re-checked.
    // A cancellation wakes the wait early.
    void acquire(const Cancellation* cancellation = nullptr);

    // Waits out the global cooldown, then, when advisory headers are honoured, until the route
    // (see routeKey) may take a request under its bucket and the global rate. Record the answer
    // in the slot. A cancellation wakes every wait and raises OperationCancelled.
    BucketLimits::Slot acquire(std::string_view route, const Cancellation* cancellation);

    // Starts a global cooldown of the given seconds (0 to 60) from now, replacing any earlier one
    // even if that one ended later.
    void updateGlobal(double seconds);

  private:
    RateLimitPreference preference_;
    TokenKind tokenKind_;
    Clock& clock_;
    std::atomic<std::int64_t> globalResetTimestamp_{0};
    std::shared_ptr<BucketLimits> buckets_;
};

}  // namespace sw::discord
