/*
 * Enforces the fake rate limits behind one mutex. `configure` replaces the settings and wipes
 * every count, and `admit` runs once per request with the caller's token and route. `admit` first
 * spends from the token's one-second global window, then from the token-and-route window. It then
 * either returns a 429 or appends the bucket headers to the caller's list. Windows live in
 * string-keyed maps that are pruned only past a size limit, and `limited` may swap any 429 for the
 * bare edge reply.
 */
#include "tools/fake-discord/RateLimitBuckets.h"

#include <boost/json.hpp>
#include <cmath>
#include <cstdio>
#include <functional>

namespace sw::fake {

namespace {

// Routes and tokens a server keeps counts for before it forgets the finished windows.
constexpr std::size_t REMEMBERED_BUCKETS = 10'000;

// Three decimals, as the reset headers carry them: 2.5 becomes "2.500".
std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Clamped at zero so a reset that has already passed never yields a negative wait.
double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::max(0.0, std::chrono::duration<double>(to - from).count());
}

// `retry_after` in the body is rounded to milliseconds, and `global` is true only for the global
// scope. A wait of 0.4 s puts 0.4 in the body and "1" in the retry-after header; a wait of 0 gives
// "0".
Reply tooManyRequests(double retryAfter, std::string_view scope) {
    Reply reply;
    reply.status = 429;
    const double rounded = std::round(retryAfter * 1000) / 1000;
    reply.body = withDecimal(
        boost::json::object{{"message", "You are being rate limited."}, {"global", scope == "global"}},
        "retry_after", rounded);
    // The header carries whole seconds, rounded up, as Discord sends it.
    reply.headers.emplace_back("retry-after", std::to_string(static_cast<long>(std::ceil(rounded))));
    reply.headers.emplace_back("x-ratelimit-scope", std::string(scope));
    if (scope == "global") {
        reply.headers.emplace_back("x-ratelimit-global", "true");
    }
    return reply;
}

// The bucket hash of a route: the same for every channel or guild, as Discord's is.
std::string bucketHash(const std::string& route) {
    // Replaces the second path segment with a fixed marker before hashing, so
    // "/guilds/42/members/{id}" and "/guilds/7/members/{id}" both hash
    // "/guilds/{major}/members/{id}". A route with a single slash is hashed unchanged.
    std::string shape = route;
    const auto major = shape.find('/', 1);
    if (major != std::string::npos) {
        const auto end = shape.find('/', major + 1);
        shape.replace(major + 1, (end == std::string::npos ? shape.size() : end) - major - 1, "{major}");
    }
    char hash[17];
    // Sixteen zero-padded hex digits, so all routes of one shape report one bucket.
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(shape));
    return hash;
}

}  // namespace

// Every count restarts from nothing, the edge counter included, so a new configuration never
// inherits windows opened under old limits.
void RateLimitBuckets::configure(RateLimitConfig config) {
    std::lock_guard lock(mutex_);
    config_ = config;
    buckets_.clear();
    global_.clear();
    sharedCounts_.clear();
    limitedAnswers_ = 0;
}

Reply RateLimitBuckets::limited(Reply reply) {
    // Only 429s pass through here. With edgeEvery 3, the 3rd, 6th, 9th ... 429 becomes the bare
    // edge reply; zero or less turns this off.
    if (config_.edgeEvery > 0 && ++limitedAnswers_ % config_.edgeEvery == 0) {
        // The edge network's own 429: no JSON body, no rate-limit headers, no retry-after.
        return {429, "text/plain", "", {}};
    }
    return reply;
}

// Pruning runs only when a map holds more than REMEMBERED_BUCKETS entries, and then drops just the
// windows whose reset has passed. Shared counters carry no time, so they are all cleared at once,
// which restarts every Nth count.
void RateLimitBuckets::forgetExpired(std::chrono::steady_clock::time_point now) {
    for (auto* windows : {&buckets_, &global_}) {
        if (windows->size() > REMEMBERED_BUCKETS) {
            std::erase_if(*windows, [&](const auto& entry) { return now >= entry.second.resetAt; });
        }
    }
    if (sharedCounts_.size() > REMEMBERED_BUCKETS) {
        sharedCounts_.clear();
    }
}

std::optional<Reply> RateLimitBuckets::admit(const std::string& token, const std::string& route,
                                             std::vector<std::pair<std::string, std::string>>& headers) {
    using clock = std::chrono::steady_clock;
    // Held for the whole call, so the counting and header values of one request never interleave
    // with another's.
    std::lock_guard lock(mutex_);
    if (!config_.enabled) {
        return std::nullopt;
    }
    const auto now = clock::now();
    forgetExpired(now);
    // A window reopens once its reset has passed or while it has never been spent; an unspent
    // window therefore restarts its full length on each request.
    auto openWindow = [&](Window& window, clock::duration length) {
        if (window.used == 0 || now >= window.resetAt) {
            window = {now + length, 0};
        }
    };
    // The global window is per token, one second long, and charged before the route check, so a
    // request its route refuses still uses one global request.
    if (config_.globalLimit > 0) {
        auto& window = global_[token];
        openWindow(window, std::chrono::seconds(1));
        if (window.used >= config_.globalLimit) {
            return limited(tooManyRequests(secondsBetween(now, window.resetAt), "global"));
        }
        ++window.used;
    }
    // resetAfterSeconds may be fractional: 0.5 gives a half-second window.
    const auto length =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(config_.resetAfterSeconds));
    // Buckets are per token and route (the route holding its resource id), separate from
    // sharedCounts_, which ignores the token.
    auto& window = buckets_[token + "\n" + route];
    openWindow(window, length);
    const auto resetAfter = secondsBetween(now, window.resetAt);
    // Member lookups ending in "/members/{id}" use memberLimit when it is set; everything else
    // uses `limit`.
    const int limit =
        config_.memberLimit > 0 && route.ends_with("/members/{id}") ? config_.memberLimit : config_.limit;
    // A refused request is not counted. With limit 5, requests 1–5 pass with remaining 4 down to
    // 0, and the 6th gets a 429 showing remaining 0 until the window resets.
    const bool over = window.used >= limit;
    // The shared counter advances only for requests within the token's limit and counts all tokens
    // together per route. With sharedEvery 4, the 4th, 8th ... such request is refused and the
    // bucket is left uncharged.
    const bool shared = !over && config_.sharedEvery > 0 && ++sharedCounts_[route] % config_.sharedEvery == 0;
    if (!over && !shared) {
        ++window.used;
    }
    // Absolute reset in Unix seconds from the wall clock, while the windows themselves run on the
    // steady clock.
    const auto wallReset =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() +
        resetAfter;
    const std::vector<std::pair<std::string, std::string>> bucketHeaders = {
        {"x-ratelimit-limit", std::to_string(limit)},
        {"x-ratelimit-remaining", std::to_string(limit - window.used)},
        {"x-ratelimit-reset", seconds(wallReset)},
        {"x-ratelimit-reset-after", seconds(resetAfter)},
        {"x-ratelimit-bucket", bucketHash(route)}};
    if (over || shared) {
        // A shared limit is the resource's, not the token's: the bucket still shows room.
        auto reply = shared ? tooManyRequests(config_.sharedRetryAfterSeconds, "shared")
                            : tooManyRequests(resetAfter, "user");
        reply.headers.insert(reply.headers.end(), bucketHeaders.begin(), bucketHeaders.end());
        return limited(std::move(reply));
    }
    // Admitted requests get the bucket headers in the caller's list; refused ones carry them on
    // the 429 instead.
    headers.insert(headers.end(), bucketHeaders.begin(), bucketHeaders.end());
    return std::nullopt;
}

}  // namespace sw::fake
