#include "engine/discord/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace sw::discord {

namespace {

// Every wait the limiter imposes stays within a minute, so an endlessly limiting host cannot
// hold an export forever.
constexpr double MAX_WAIT_SECONDS = 60.0;

std::int64_t secondsToMs(double seconds) {
    return std::llround(seconds * 1000.0);
}

}  // namespace

RateLimiter::RateLimiter(RateLimitPreference preference, TokenKind tokenKind, Clock& clock)
    : preference_(preference), tokenKind_(tokenKind), clock_(clock) {}

bool RateLimiter::respectAdvisory() const {
    switch (preference_) {
        case RateLimitPreference::Disabled:
            return false;
        case RateLimitPreference::Burst:
            return tokenKind_ == TokenKind::User;
        case RateLimitPreference::Optimal:
            break;
    }
    return true;
}

std::chrono::milliseconds RateLimiter::applyAdvisoryLimit(double remaining, double resetAfterSeconds) const {
    if (!respectAdvisory() || !std::isfinite(remaining) || !std::isfinite(resetAfterSeconds)) {
        return std::chrono::milliseconds{0};
    }
    if (remaining > 0) {
        return std::chrono::milliseconds{0};
    }
    // The extra second covers the gap between Discord's bucket reset and our clock.
    const double seconds = std::clamp(resetAfterSeconds + 1.0, 0.0, MAX_WAIT_SECONDS);
    return std::chrono::milliseconds{secondsToMs(seconds)};
}

void RateLimiter::acquire() {
    const std::int64_t now = clock_.nowMs();
    const std::int64_t resetAt = globalResetTimestamp_.load();
    if (now < resetAt) {
        clock_.sleepFor(std::chrono::milliseconds{resetAt - now});
    }
}

void RateLimiter::updateGlobal(double seconds) {
    const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, MAX_WAIT_SECONDS) : 0.0;
    globalResetTimestamp_.store(clock_.nowMs() + secondsToMs(bounded));
}

}  // namespace sw::discord
