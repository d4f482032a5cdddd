#include "tools/fake-discord/RateLimitBuckets.h"

#include <boost/json.hpp>
#include <cmath>
#include <cstdio>
#include <functional>

namespace sw::fake {

namespace {

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::max(0.0, std::chrono::duration<double>(to - from).count());
}

Reply tooManyRequests(double retryAfter, bool global) {
    Reply reply;
    reply.status = 429;
    reply.body =
        boost::json::serialize(boost::json::object{{"message", "You are being rate limited."},
                                                   {"retry_after", std::round(retryAfter * 1000) / 1000},
                                                   {"global", global}});
    // The header carries whole seconds, rounded up, as Discord sends it.
    reply.headers.emplace_back("retry-after", std::to_string(static_cast<long>(std::ceil(retryAfter))));
    reply.headers.emplace_back("x-ratelimit-scope", global ? "global" : "user");
    if (global) {
        reply.headers.emplace_back("x-ratelimit-global", "true");
    }
    return reply;
}

}  // namespace

void RateLimitBuckets::configure(RateLimitConfig config) {
    std::lock_guard lock(mutex_);
    config_ = config;
    buckets_.clear();
    global_.clear();
}

std::optional<Reply> RateLimitBuckets::admit(const std::string& token, const std::string& route,
                                             std::vector<std::pair<std::string, std::string>>& headers) {
    using clock = std::chrono::steady_clock;
    std::lock_guard lock(mutex_);
    if (!config_.enabled) {
        return std::nullopt;
    }
    const auto now = clock::now();
    auto openWindow = [&](Window& window, clock::duration length) {
        if (window.used == 0 || now >= window.resetAt) {
            window = {now + length, 0};
        }
    };
    if (config_.globalLimit > 0) {
        auto& window = global_[token];
        openWindow(window, std::chrono::seconds(1));
        if (window.used >= config_.globalLimit) {
            return tooManyRequests(secondsBetween(now, window.resetAt), true);
        }
        ++window.used;
    }
    const auto length =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(config_.resetAfterSeconds));
    auto& window = buckets_[token + "\n" + route];
    openWindow(window, length);
    const auto resetAfter = secondsBetween(now, window.resetAt);
    const bool over = window.used >= config_.limit;
    if (!over) {
        ++window.used;
    }
    const auto wallReset =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() +
        resetAfter;
    char bucket[17];
    std::snprintf(bucket, sizeof bucket, "%016zx", std::hash<std::string>{}(route));
    const std::vector<std::pair<std::string, std::string>> bucketHeaders = {
        {"x-ratelimit-limit", std::to_string(config_.limit)},
        {"x-ratelimit-remaining", std::to_string(config_.limit - window.used)},
        {"x-ratelimit-reset", seconds(wallReset)},
        {"x-ratelimit-reset-after", seconds(resetAfter)},
        {"x-ratelimit-bucket", bucket}};
    if (over) {
        auto reply = tooManyRequests(resetAfter, false);
        reply.headers.insert(reply.headers.end(), bucketHeaders.begin(), bucketHeaders.end());
        return reply;
    }
    headers.insert(headers.end(), bucketHeaders.begin(), bucketHeaders.end());
    return std::nullopt;
}

}  // namespace sw::fake
