/*
 * Builds the one error of Discord reads: the constructor renders the on-screen message through
 * describeError and keeps every input for callers, while kindOfStatus sorts a non-2xx status into
 * a kind, for example 503 into Server and 400 into Rejected.
 */
#include "engine/discord/DiscordError.h"

#include "engine/discord/ErrorTexts.h"

namespace sw::discord {

// The base is built before the members, so describeError reads detail before it is moved away.
DiscordError::DiscordError(DiscordErrorKind kind, int status, std::string detail,
                           std::optional<double> retryAfter, net::HttpFailureCause cause)
    : messages::MessageError(describeError(kind, status, detail, cause)),
      kind_(kind),
      status_(status),
      detail_(std::move(detail)),
      retryAfter_(retryAfter),
      cause_(cause) {}

DiscordErrorKind DiscordError::kindOfStatus(int status) {
    switch (status) {
        case 401:
            return DiscordErrorKind::Unauthorized;
        case 403:
            return DiscordErrorKind::Forbidden;
        case 404:
            return DiscordErrorKind::NotFound;
        case 429:
            return DiscordErrorKind::RateLimited;
        default:
            return status >= 500 ? DiscordErrorKind::Server : DiscordErrorKind::Rejected;
    }
}

}  // namespace sw::discord
