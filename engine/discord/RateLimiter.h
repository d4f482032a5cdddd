#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/discord/Clock.h"
#include "engine/discord/RateLimitPreference.h"
#include "engine/discord/TokenKind.h"

namespace sw::discord {

// The rate-limit state of one REST client: whether advisory headers are honoured and the global
// cooldown that every request of the client waits out before it starts. Safe to share between
// threads; the cooldown is a single atomic value.
class RateLimiter {
  public:
    // Every wait the client imposes stays within a minute, so an endlessly limiting host cannot
    // hold an export forever.
    static constexpr double MAX_WAIT_SECONDS = 60.0;

    // `seconds` clamped to 0 to MAX_WAIT_SECONDS (not a finite number: 0), in milliseconds.
    static std::chrono::milliseconds boundedWait(double seconds);

    RateLimiter(RateLimitPreference preference, TokenKind tokenKind, Clock& clock);

    RateLimitPreference preference() const { return preference_; }
    TokenKind tokenKind() const { return tokenKind_; }
    // Wall-clock milliseconds before which no request may start; 0 when none was ever set.
    std::int64_t globalResetTimestamp() const { return globalResetTimestamp_.load(); }

    // "Burst" stops honouring advisory headers for bots only; "Disabled" for everyone.
    bool respectAdvisory() const;

    // How long the request in hand waits after a response that carried the advisory headers.
    // Values that are not finite numbers (headers that did not parse) mean no wait.
    std::chrono::milliseconds applyAdvisoryLimit(double remaining, double resetAfterSeconds) const;

    // Waits out the global cooldown, once: a cooldown started while sleeping is not re-checked.
    // A cancellation wakes the wait early.
    void acquire(const Cancellation* cancellation = nullptr);

    // Starts a global cooldown of the given seconds (0 to 60) from now, replacing any earlier one
    // even if that one ended later.
    void updateGlobal(double seconds);

  private:
    RateLimitPreference preference_;
    TokenKind tokenKind_;
    Clock& clock_;
    std::atomic<std::int64_t> globalResetTimestamp_{0};
};

}  // namespace sw::discord
