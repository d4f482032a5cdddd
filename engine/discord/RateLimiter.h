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
    void acquire();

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
