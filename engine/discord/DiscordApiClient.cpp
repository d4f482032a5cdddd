#include "engine/discord/DiscordApiClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <boost/json.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <list>
#include <mutex>
#include <utility>

#include "engine/discord/TransportError.h"
#include "engine/text/Ascii.h"

namespace sw::discord {

namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double MAX_RATE_LIMIT_WAIT_SECONDS = 60.0;
// Used when a 429 says neither in a header nor in its body how long to wait.
constexpr double DEFAULT_RETRY_AFTER_SECONDS = 1.0;

// The leading integer of a header value ("3", " 0", "2 requests"); NaN when it has none.
double leadingInteger(std::string_view text) {
    text = sw::text::trimAsciiSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} ? static_cast<double>(value) : NOT_A_NUMBER;
}

// The leading decimal number of a header value ("0.4", "1.5s"); NaN when it has none.
double leadingDecimal(std::string_view text) {
    text = sw::text::trimAsciiSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} ? value : NOT_A_NUMBER;
}

// Digits with an optional fraction: "2", "2.5"; not ".5", "2.", "-1" or "1e3".
bool isPlainSeconds(std::string_view text) {
    const auto digits = [](std::string_view part) { return text::isAsciiDigits(part); };
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
        return digits(text);
    }
    return digits(text.substr(0, point)) && digits(text.substr(point + 1));
}

// The `retry_after` number of a 429's JSON body, when the body has one.
std::optional<double> bodyRetryAfter(const std::string& body) {
    boost::system::error_code error;
    const boost::json::value parsed = boost::json::parse(body, error);
    if (error || !parsed.is_object()) {
        return std::nullopt;
    }
    const boost::json::value* field = parsed.as_object().if_contains("retry_after");
    if (!field || !field->is_number()) {
        return std::nullopt;
    }
    return field->to_number<double>();
}

std::chrono::milliseconds secondsAsMs(double seconds) {
    return std::chrono::milliseconds{std::llround(seconds * 1000.0)};
}

void sleepIfPositive(Clock& clock, std::chrono::milliseconds duration) {
    if (duration.count() > 0) {
        clock.sleepFor(duration);
    }
}

std::string sharedKey(TokenKind kind, RateLimitPreference preference, std::string_view token) {
    std::string key(tokenKindName(kind));
    key += '|';
    key += preferenceName(preference);
    key += '|';
    key += token;
    return key;
}

// The shared clients, oldest use first.
struct SharedCache {
    std::mutex mutex;
    std::list<std::pair<std::string, std::shared_ptr<DiscordApiClient>>> entries;
};

SharedCache& sharedCache() {
    static SharedCache cache;
    return cache;
}

}  // namespace

DiscordApiClient::DiscordApiClient(std::shared_ptr<const ApiContext> context, std::string token,
                                   RateLimitPreference preference, TokenKind tokenKind)
    : context_(std::move(context)),
      token_(std::move(token)),
      rateLimiter_(preference, tokenKind, context_->clock) {}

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

    Clock& clock = context_->clock;
    int retries = 0;
    int rateLimitRetries = 0;
    // Server errors and dropped transports back off 2, 4, then 8 seconds, plus up to a second
    // of jitter so parallel jobs do not come back in step.
    const auto backOff = [&] {
        ++retries;
        sleepIfPositive(clock, std::chrono::milliseconds{(1LL << retries) * 1000} + context_->jitter());
    };

    for (;;) {
        rateLimiter_.acquire();

        net::HttpResult result = context_->http.perform(request);
        if (!result.ok()) {
            if (retries < maxRetries) {
                backOff();
                continue;
            }
            throw TransportError(result.error);
        }
        net::HttpResponse& response = *result.response;

        // Advisory headers are honoured whatever the status, before the response is judged.
        const auto remaining = response.header("x-ratelimit-remaining");
        const auto resetAfter = response.header("x-ratelimit-reset-after");
        if (remaining && resetAfter) {
            sleepIfPositive(clock, rateLimiter_.applyAdvisoryLimit(leadingInteger(*remaining),
                                                                   leadingDecimal(*resetAfter)));
        }

        if (response.status == 429) {
            if (rateLimitRetries >= maxRateLimitRetries) {
                return std::move(response);
            }
            ++rateLimitRetries;
            std::optional<double> retryAfter;
            if (const auto header = response.header("retry-after")) {
                retryAfter = parseRetryAfter(*header, clock.nowMs());
            }
            if (!retryAfter) {
                retryAfter = bodyRetryAfter(response.body);
            }
            if (!retryAfter || !std::isfinite(*retryAfter)) {
                retryAfter = DEFAULT_RETRY_AFTER_SECONDS;
            }
            const double waitSeconds = std::min(*retryAfter + 1.0, MAX_RATE_LIMIT_WAIT_SECONDS);
            if (response.header("x-ratelimit-global") == "true") {
                // The next pass's acquire does the waiting, for this request and every other one.
                rateLimiter_.updateGlobal(waitSeconds);
            } else {
                sleepIfPositive(clock, secondsAsMs(waitSeconds));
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

std::optional<double> DiscordApiClient::parseRetryAfter(std::string_view value, std::int64_t nowMs) {
    value = text::trimAsciiSpace(value);
    if (value.empty()) {
        return std::nullopt;
    }
    if (isPlainSeconds(value)) {
        return leadingDecimal(value);
    }
    const std::string text(value);
    const time_t date = curl_getdate(text.c_str(), nullptr);
    if (date == -1) {
        return std::nullopt;
    }
    const double seconds = (static_cast<double>(date) * 1000.0 - static_cast<double>(nowMs)) / 1000.0;
    return seconds > 0 ? seconds : 0.0;
}

std::shared_ptr<DiscordApiClient> DiscordApiClient::sharedFor(std::shared_ptr<const ApiContext> context,
                                                              const std::string& token,
                                                              RateLimitPreference preference,
                                                              TokenKind tokenKind) {
    const std::string key = sharedKey(tokenKind, preference, token);
    SharedCache& cache = sharedCache();
    std::lock_guard lock(cache.mutex);
    const auto found = std::ranges::find(cache.entries, key, &decltype(cache.entries)::value_type::first);
    if (found != cache.entries.end() && found->second->context_ == context) {
        // A hit becomes the most recently used entry.
        cache.entries.splice(cache.entries.end(), cache.entries, found);
        return cache.entries.back().second;
    }
    if (found != cache.entries.end()) {
        cache.entries.erase(found);
    }
    cache.entries.emplace_back(
        key, std::make_shared<DiscordApiClient>(std::move(context), token, preference, tokenKind));
    while (cache.entries.size() > SHARED_MAX) {
        cache.entries.pop_front();
    }
    return cache.entries.back().second;
}

void DiscordApiClient::clearForToken(std::string_view token) {
    const std::string suffix = "|" + std::string(token);
    SharedCache& cache = sharedCache();
    std::lock_guard lock(cache.mutex);
    cache.entries.remove_if([&](const auto& entry) { return entry.first.ends_with(suffix); });
}

void DiscordApiClient::clearAll() {
    SharedCache& cache = sharedCache();
    std::lock_guard lock(cache.mutex);
    cache.entries.clear();
}

}  // namespace sw::discord
