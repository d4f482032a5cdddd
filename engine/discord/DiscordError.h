#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/messages/MessageError.h"
#include "engine/net/HttpClient.h"

namespace sw::discord {

// What went wrong with a Discord read.
enum class DiscordErrorKind {
    Unauthorized,  // 401: the token is not accepted
    Forbidden,     // 403: the token may not read this
    NotFound,      // 404
    RateLimited,   // 429 after every wait the transport allows
    Server,        // 5xx after every retry
    Rejected,      // any other status outside 2xx
    Transport,     // no HTTP answer at all (refused, dropped, TLS, time-out)
    Malformed,     // a 2xx answer whose body is not what the endpoint returns
    TooLarge,      // an answer whose decoded body passes ApiContext::maxAnswerBytes
    Stalled,       // a page of messages that does not move past the cursor it was asked from
    InvalidId,     // an id that is not a Discord id, refused before any request
};

// The one error of every Discord read. `message()` is what the sign-in, catalogue and lookup
// screens show (see ErrorTexts.h), `what()` its first wording; export jobs choose their own message
// from the kind.
class DiscordError : public messages::MessageError {
  public:
    // `status` is the HTTP status when there was an answer, else 0; `detail` is the HTTP client's
    // description for Transport and the answer's body for Rejected; `cause` says, for Transport,
    // whether Discord could not be reached or did not answer in time.
    DiscordError(DiscordErrorKind kind, int status, std::string detail = {},
                 std::optional<double> retryAfter = std::nullopt,
                 net::HttpFailureCause cause = net::HttpFailureCause::None);

    // The kind of an answer's status outside 2xx.
    static DiscordErrorKind kindOfStatus(int status);

    DiscordErrorKind kind() const { return kind_; }
    int status() const { return status_; }
    const std::string& detail() const { return detail_; }
    // For a 429: the seconds Discord asked to wait (header or body), when it said.
    std::optional<double> retryAfter() const { return retryAfter_; }
    net::HttpFailureCause cause() const { return cause_; }

  private:
    DiscordErrorKind kind_;
    int status_;
    std::string detail_;
    std::optional<double> retryAfter_;
    net::HttpFailureCause cause_;
};

}  // namespace sw::discord
