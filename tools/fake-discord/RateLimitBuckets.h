#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tools/fake-discord/ApiRoutes.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace sw::fake {

// Discord's per-route rate limits: each token and route bucket allows `limit` requests per window
// and tells the caller how many remain; one request too many gets a 429. An optional global
// limit counts every request of a token per second.
class RateLimitBuckets {
  public:
    void configure(RateLimitConfig config);

    // Counts a request. Gives the 429 to send when it is over a limit; otherwise adds the
    // bucket's headers to `headers`.
    std::optional<Reply> admit(const std::string& token, const std::string& route,
                               std::vector<std::pair<std::string, std::string>>& headers);

  private:
    struct Window {
        std::chrono::steady_clock::time_point resetAt;
        int used = 0;
    };

    std::mutex mutex_;
    RateLimitConfig config_;
    std::map<std::string, Window> buckets_;
    std::map<std::string, Window> global_;
};

}  // namespace sw::fake
