#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sw::discord {

// The message for a failed Discord request: a fixed text for the statuses users meet most,
// otherwise the response body (detail, empty when unreadable) or the bare status.
std::string describeStatus(int status, std::string_view detail);

// A Discord request that was answered with a status other than 2xx, or with a body that is not
// what the endpoint returns.
class DiscordApiError : public std::runtime_error {
  public:
    DiscordApiError(const std::string& message, int status, std::optional<double> retryAfter = std::nullopt)
        : std::runtime_error(message), status_(status), retryAfter_(retryAfter) {}

    int status() const { return status_; }
    // For a 429: the seconds Discord asked to wait (header or body), when it said.
    std::optional<double> retryAfter() const { return retryAfter_; }

  private:
    int status_;
    std::optional<double> retryAfter_;
};

}  // namespace sw::discord
