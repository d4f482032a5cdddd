#include "engine/discord/DiscordApiClient.h"

#include <algorithm>
#include <cmath>

#include "engine/discord/DiscordError.h"
#include "engine/discord/RetryAfter.h"
#include "engine/discord/RouteKey.h"
#include "engine/text/Ascii.h"

namespace sw::discord {

namespace {

// Used when a 429 says neither in a header nor in its body how long to wait.
constexpr double DEFAULT_RETRY_AFTER_SECONDS = 1.0;

// How long a 429 asks this request to wait, in seconds (uncapped).
double retryAfterSeconds(const net::HttpResponse& response, std::int64_t nowMs) {
    std::optional<double> retryAfter;
    if (const auto header = response.header("retry-after")) {
        retryAfter = DiscordApiClient::parseRetryAfter(*header, nowMs);
    }
    if (!retryAfter) {
        retryAfter = bodyRetryAfter(response.body);
    }
    if (!retryAfter || !std::isfinite(*retryAfter)) {
        retryAfter = DEFAULT_RETRY_AFTER_SECONDS;
    }
    return *retryAfter;
}

}  // namespace

net::HttpResult DiscordApiClient::performBounded(const ApiContext& context, const net::HttpRequest& request) {
    std::string body;
    bool tooLarge = false;
    const std::size_t limit = context.maxAnswerBytes;
    const net::BodySink keep = [&](std::string_view chunk) {
        if (chunk.size() > limit - body.size()) {
            tooLarge = true;
            return false;
        }
        body.append(chunk);
        return true;
    };
    net::HttpResult result = context.http.perform(request, keep);
    if (tooLarge) {
        throw DiscordError(DiscordErrorKind::TooLarge, result.ok() ? result.response->status : 0);
    }
    if (result.ok()) {
        result.response->body = std::move(body);
    }
    return result;
}

net::HttpResponse DiscordApiClient::fetchOnce(const ApiContext& context, const std::string& token,
                                              std::string_view endpoint) {
    net::HttpRequest request;
    request.url = context.endpoints.apiBase + std::string(endpoint);
    request.headers.push_back({"Authorization", token});
    request.totalTimeout = context.oneAttemptWait;
    net::HttpResult result;
    {
        // One attempt, but in turn with the token's other requests, so it does not meet a 429.
        BucketLimits::Slot slot = context.limits->forToken(token, context.clock)->acquire(routeKey(endpoint));
        result = performBounded(context, request);
        if (result.ok()) {
            slot.record(*result.response);
        }
    }
    if (!result.ok()) {
        throw DiscordError(DiscordErrorKind::Transport, 0, result.error, std::nullopt, result.cause);
    }
    return std::move(*result.response);
}

DiscordApiClient::DiscordApiClient(std::shared_ptr<const ApiContext> context, std::string token,
                                   RateLimitPreference preference, TokenKind tokenKind)
    : context_(std::move(context)),
      token_(std::move(token)),
      rateLimiter_(preference, tokenKind, context_->clock,
                   context_->limits->forToken(token_, context_->clock)) {}

net::HttpResponse DiscordApiClient::fetch(std::string_view endpoint, const FetchOptions& options) {
    net::HttpRequest request;
    request.url = endpoint.starts_with("http") ? std::string(endpoint)
                                               : context_->endpoints.apiBase + std::string(endpoint);
    const bool callerAuthorizes = std::ranges::any_of(options.headers, [](const net::HttpHeader& header) {
        return text::equalsIgnoringAsciiCase(header.name, "Authorization");
    });
    if (!callerAuthorizes) {
        request.headers.push_back({"Authorization", token_});
    }
    request.headers.insert(request.headers.end(), options.headers.begin(), options.headers.end());

    const std::string route = routeKey(endpoint);
    Clock& clock = context_->clock;
    const Cancellation* cancellation = options.cancellation;
    // Every wait of this request wakes when the caller cancels, and the request then stops.
    const auto wait = [&](std::chrono::milliseconds duration) {
        if (duration.count() > 0) {
            clock.sleepFor(duration, cancellation);
        }
    };
    const auto stopIfCancelled = [&] {
        if (cancellation != nullptr && cancellation->cancelled()) {
            throw OperationCancelled();
        }
    };
    int retries = 0;
    int rateLimitRetries = 0;
    // Server errors and dropped transports back off 2, 4, then 8 seconds, plus up to a second
    // of jitter so parallel jobs do not come back in step.
    const auto backOff = [&] {
        ++retries;
        wait(std::chrono::milliseconds{(1LL << retries) * 1000} + context_->jitter());
    };

    for (;;) {
        stopIfCancelled();
        net::HttpResult result;
        {
            BucketLimits::Slot slot = rateLimiter_.acquire(route, cancellation);
            result = performBounded(*context_, request);
            if (result.ok()) {
                slot.record(*result.response);
            }
        }
        if (!result.ok()) {
            if (retries < maxRetries) {
                backOff();
                continue;
            }
            throw DiscordError(DiscordErrorKind::Transport, 0, result.error, std::nullopt, result.cause);
        }
        net::HttpResponse& response = *result.response;

        // Advisory headers are honoured whatever the status, before the response is judged. With
        // the token's buckets tracked, the slot has recorded them and the bucket holds the route's
        // next request until it refills, so this request need not wait with its answer in hand.
        const auto remaining = response.header("x-ratelimit-remaining");
        const auto resetAfter = response.header("x-ratelimit-reset-after");
        if (remaining && resetAfter && !rateLimiter_.tracksBuckets()) {
            wait(rateLimiter_.applyAdvisoryLimit(headerInteger(*remaining), headerDecimal(*resetAfter)));
        }

        if (response.status == 429) {
            if (rateLimitRetries >= maxRateLimitRetries) {
                return std::move(response);
            }
            ++rateLimitRetries;
            const double waitSeconds = retryAfterSeconds(response, clock.nowMs()) + 1.0;
            if (response.header("x-ratelimit-global") == "true") {
                // The next pass's acquire does the waiting, for this request and every other one.
                rateLimiter_.updateGlobal(waitSeconds);
            } else {
                wait(RateLimiter::boundedWait(waitSeconds));
            }
            continue;
        }

        if (response.status >= 500 && response.status <= 599 && retries < maxRetries) {
            backOff();
            continue;
        }
        return std::move(response);
    }
}

}  // namespace sw::discord
