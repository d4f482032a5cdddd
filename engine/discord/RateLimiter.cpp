/*
 * Applies a client's rate-limit rules. A global cooldown is kept as one atomic wall-clock
 * timestamp that updateGlobal sets and acquire waits out. respectAdvisory gates the advisory
 * checks by preference and token kind. When buckets are tracked, acquire adds a per-route wait,
 * delegated to BucketLimits, after the global one.
 */
#include "engine/discord/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace sw::discord {

std::chrono::milliseconds RateLimiter::boundedWait(double seconds) {
    // 2.5 gives 2500 ms and 90 gives 60000 ms; a negative value or NaN gives 0.
    const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, MAX_WAIT_SECONDS) : 0.0;
    return std::chrono::milliseconds{std::llround(bounded * 1000.0)};
}

RateLimiter::RateLimiter(RateLimitPreference preference, TokenKind tokenKind, Clock& clock,
                         std::shared_ptr<BucketLimits> buckets)
    : preference_(preference), tokenKind_(tokenKind), clock_(clock), buckets_(std::move(buckets)) {}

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
    // A bucket with requests left needs no wait. With none left, a reset of 1.2 s waits 2200 ms.
    if (remaining > 0) {
        return std::chrono::milliseconds{0};
    }
    // The extra second covers the gap between Discord's bucket reset and our clock.
    return boundedWait(resetAfterSeconds + 1.0);
}

void RateLimiter::acquire(const Cancellation* cancellation) {
    const std::int64_t now = clock_.nowMs();
    const std::int64_t resetAt = globalResetTimestamp_.load();
    if (now < resetAt) {
        clock_.sleepFor(std::chrono::milliseconds{resetAt - now}, cancellation);
    }
}

BucketLimits::Slot RateLimiter::acquire(std::string_view route, const Cancellation* cancellation) {
    acquire(cancellation);
    // Checked after the global wait, so a cancellation that woke that wait stops the request
    // before it takes a bucket slot.
    if (cancellation != nullptr && cancellation->cancelled()) {
        throw OperationCancelled();
    }
    if (!tracksBuckets()) {
        return {};
    }
    return buckets_->acquire(route, cancellation);
}

void RateLimiter::updateGlobal(double seconds) {
    globalResetTimestamp_.store(clock_.nowMs() + boundedWait(seconds).count());
}

}  // namespace sw::discord
