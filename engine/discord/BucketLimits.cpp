#include "engine/discord/BucketLimits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/discord/RateLimiter.h"
#include "engine/discord/RetryAfter.h"
#include "engine/discord/RouteKey.h"

namespace sw::discord {

namespace {

// Added to a bucket's reset-after. The value was measured by Discord when it answered, so the
// window has already ended by then on its side; the slack covers rounding and a busy host.
constexpr std::chrono::milliseconds RESET_SLACK{250};

// How often a request held for another's answer looks at its cancellation.
constexpr std::chrono::milliseconds CANCEL_CHECK{50};

// Where a route's requests wait while nobody knows its bucket yet.
std::string unknownBucketKey(std::string_view route) {
    return "?" + std::string(route);
}

void stopIfCancelled(const Cancellation* cancellation) {
    if (cancellation != nullptr && cancellation->cancelled()) {
        throw OperationCancelled();
    }
}

}  // namespace

BucketLimits::Slot::Slot(Slot&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      route_(std::move(other.route_)),
      bucket_(std::move(other.bucket_)),
      generation_(other.generation_),
      probe_(other.probe_) {}

BucketLimits::Slot& BucketLimits::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        if (owner_ != nullptr) {
            owner_->release(*this);
        }
        owner_ = std::exchange(other.owner_, nullptr);
        route_ = std::move(other.route_);
        bucket_ = std::move(other.bucket_);
        generation_ = other.generation_;
        probe_ = other.probe_;
    }
    return *this;
}

BucketLimits::Slot::~Slot() {
    if (owner_ != nullptr) {
        owner_->release(*this);
    }
}

void BucketLimits::Slot::record(const net::HttpResponse& response) {
    if (owner_ != nullptr) {
        owner_->learn(*this, response);
        owner_ = nullptr;
    }
}

BucketLimits::BucketLimits(Clock& clock) : clock_(clock) {}

void BucketLimits::sleepUnlocked(std::unique_lock<std::mutex>& lock, std::int64_t ms,
                                 const Cancellation* cancellation) {
    lock.unlock();
    clock_.sleepFor(std::chrono::milliseconds{ms}, cancellation);
    lock.lock();
}

BucketLimits::Slot BucketLimits::acquire(std::string_view route, const Cancellation* cancellation) {
    std::unique_lock lock(mutex_);
    for (;;) {
        stopIfCancelled(cancellation);
        const std::int64_t now = clock_.nowMs();
        forgetFinished(now);

        if (limitsAnnounced_ && recentStarts_.size() >= GLOBAL_REQUESTS_PER_SECOND &&
            now < recentStarts_.front() + GLOBAL_WINDOW.count()) {
            sleepUnlocked(lock, recentStarts_.front() + GLOBAL_WINDOW.count() - now, cancellation);
            continue;
        }

        const auto known = routes_.find(route);
        if (known != routes_.end() && known->second.empty()) {
            return grant(route, {}, nullptr, false, now);
        }
        std::string key = known != routes_.end() ? known->second : unknownBucketKey(route);
        Bucket& bucket = buckets_[key];
        if (bucket.known && now >= bucket.resetAtMs) {
            bucket.known = false;
            ++bucket.generation;
        }
        if (!bucket.known) {
            if (bucket.probing) {
                // The probe's answer wakes this; the timeout only lets a cancellation through.
                changed_.wait_for(lock, CANCEL_CHECK);
                continue;
            }
            bucket.probing = true;
            return grant(route, std::move(key), &bucket, true, now);
        }
        if (bucket.remaining > 0) {
            --bucket.remaining;
            return grant(route, std::move(key), &bucket, false, now);
        }
        sleepUnlocked(lock, bucket.resetAtMs - now, cancellation);
    }
}

BucketLimits::Slot BucketLimits::grant(std::string_view route, std::string bucket, const Bucket* state,
                                       bool probe, std::int64_t nowMs) {
    recentStarts_.push_back(nowMs);
    while (recentStarts_.size() > GLOBAL_REQUESTS_PER_SECOND) {
        recentStarts_.pop_front();
    }
    Slot slot;
    slot.owner_ = this;
    slot.route_ = std::string(route);
    slot.bucket_ = std::move(bucket);
    slot.generation_ = state != nullptr ? state->generation : 0;
    slot.probe_ = probe;
    return slot;
}

void BucketLimits::learn(const Slot& slot, const net::HttpResponse& response) {
    const auto hash = response.header("x-ratelimit-bucket");
    const auto remainingHeader = response.header("x-ratelimit-remaining");
    const auto resetAfterHeader = response.header("x-ratelimit-reset-after");
    const double remaining = remainingHeader ? headerInteger(*remainingHeader) : NAN;
    const double resetAfter = resetAfterHeader ? headerDecimal(*resetAfterHeader) : NAN;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t now = clock_.nowMs();
        if (!std::isfinite(remaining) || !std::isfinite(resetAfter)) {
            // An answer without limits (not a 429 or a server failure, which may simply lack them):
            // the route's requests need not wait for each other.
            if (slot.probe_ && response.status != 429 && response.status < 500) {
                routes_[slot.route_] = "";
                buckets_.erase(slot.bucket_);
            } else if (slot.probe_) {
                buckets_[slot.bucket_].probing = false;
            }
        } else {
            limitsAnnounced_ = true;
            // Discord names the bucket; without the name the route is its own bucket.
            std::string key = hash && !hash->empty() ? *hash + ":" + std::string(majorParameter(slot.route_))
                                                     : "=" + slot.route_;
            Bucket& bucket = buckets_[key];
            if (bucket.known && now >= bucket.resetAtMs) {
                bucket.known = false;
                ++bucket.generation;
            }
            // An answer granted in an earlier window says nothing about this one.
            const bool current = slot.probe_ || slot.bucket_ != key || slot.generation_ == bucket.generation;
            const auto left = static_cast<long long>(std::max(0.0, remaining));
            if (current && bucket.known) {
                // Answers overtake each other: the smaller count is the later one.
                bucket.remaining = std::min(bucket.remaining, left);
            } else if (current) {
                bucket.known = true;
                bucket.remaining = left;
                bucket.resetAtMs = now + RateLimiter::boundedWait(resetAfter).count() + RESET_SLACK.count();
                ++bucket.generation;
            }
            if (slot.probe_) {
                if (slot.bucket_ == key) {
                    bucket.probing = false;
                } else {
                    buckets_.erase(slot.bucket_);
                }
            }
            routes_[slot.route_] = std::move(key);
        }
    }
    changed_.notify_all();
}

void BucketLimits::release(const Slot& slot) {
    if (!slot.probe_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (const auto found = buckets_.find(slot.bucket_); found != buckets_.end()) {
            found->second.probing = false;
        }
    }
    changed_.notify_all();
}

void BucketLimits::forgetFinished(std::int64_t nowMs) {
    if (buckets_.size() > REMEMBERED) {
        std::erase_if(buckets_, [&](const auto& entry) {
            const Bucket& bucket = entry.second;
            return !bucket.probing && (!bucket.known || nowMs >= bucket.resetAtMs);
        });
    }
    if (routes_.size() > REMEMBERED) {
        // Forgetting a route only costs one probe when it is next used.
        routes_.clear();
    }
}

}  // namespace sw::discord
