#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/ApiContext.h"
#include "engine/discord/Cancellation.h"
#include "engine/discord/RateLimiter.h"
#include "engine/net/HttpClient.h"

namespace sw::discord {

// What a caller adds to one request of DiscordApiClient::fetch.
struct FetchOptions {
    // Sent with the request; an Authorization header here replaces the client's token.
    std::vector<net::HttpHeader> headers;
    // When it fires, every wait of the request wakes at once and fetch raises
    // OperationCancelled instead of sending or retrying. None: the request runs its course.
    const Cancellation* cancellation = nullptr;
};

// The resilient REST client every bulk request of an export goes through. It honours the
// advisory rate-limit headers (per its preference) by holding each request until the token's
// bucket for its route and the global rate allow it (see BucketLimits), waits out 429 answers
// (one request, or the whole client when Discord says the limit is global), and retries server
// and transport failures with a growing back-off. Jobs that use the same token, preference and token kind
// share one instance (sharedFor), so a global limit met by one job holds back all of them.
// Every member is safe to call from many threads at once.
class DiscordApiClient {
  public:
    // Attempts after server errors and transport failures, counted together.
    static constexpr int maxRetries = 3;
    // Attempts after 429 answers.
    static constexpr int maxRateLimitRetries = 8;
    // Shared clients kept at most; older combinations are dropped least recently used first.
    static constexpr std::size_t SHARED_MAX = 8;

    using FetchOptions = discord::FetchOptions;

    DiscordApiClient(std::shared_ptr<const ApiContext> context, std::string token,
                     RateLimitPreference preference = RateLimitPreference::Optimal,
                     TokenKind tokenKind = TokenKind::User);
    DiscordApiClient(const DiscordApiClient&) = delete;
    DiscordApiClient& operator=(const DiscordApiClient&) = delete;

    // GET on the API base + endpoint, or on the endpoint itself when it is an absolute URL
    // (begins with "http"). Returns the final response whatever its status: callers judge it.
    // Raises DiscordError of kind Transport only when the request still gets no answer after the
    // last retry, of kind TooLarge for a body beyond the context's maxAnswerBytes, and
    // OperationCancelled when the options' cancellation fired.
    net::HttpResponse fetch(std::string_view endpoint, const FetchOptions& options = {});

    // One attempt of a GET on the API base + endpoint with the token as the whole Authorization
    // value, waiting its turn under the token's learned limits so it does not meet a 429 that
    // requests beside it could have foreseen. Raises as fetch does; never retries.
    static net::HttpResponse fetchOnce(const ApiContext& context, const std::string& token,
                                       std::string_view endpoint);

    RateLimiter& rateLimiter() { return rateLimiter_; }
    const RateLimiter& rateLimiter() const { return rateLimiter_; }

    // Seconds from a retry-after header value: plain seconds (with an optional fraction) or an
    // HTTP date, measured from nowMs and never negative. Nothing when the value reads as neither.
    static std::optional<double> parseRetryAfter(std::string_view value, std::int64_t nowMs);

    // The one client for this token, preference and kind, created on first use. A client found
    // in the cache but built from another context is replaced by a fresh one.
    static std::shared_ptr<DiscordApiClient> sharedFor(
        std::shared_ptr<const ApiContext> context, const std::string& token,
        RateLimitPreference preference = RateLimitPreference::Optimal, TokenKind tokenKind = TokenKind::User);
    // Drops every shared client of this token, so the token leaves memory once their users finish.
    static void clearForToken(std::string_view token);
    static void clearAll();

  private:
    // One exchange whose body is kept up to the context's maxAnswerBytes (counted decoded).
    static net::HttpResult performBounded(const ApiContext& context, const net::HttpRequest& request);

    std::shared_ptr<const ApiContext> context_;
    std::string token_;
    RateLimiter rateLimiter_;
};

}  // namespace sw::discord
