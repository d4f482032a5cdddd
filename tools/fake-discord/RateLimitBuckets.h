#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tools/fake-discord/ApiRoutes.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace sw::fake {

// Discord's per-route rate limits: each token and route bucket (the route with its channel or
// guild id) allows `limit` requests per window and tells the caller how many remain; one request
// too many gets a 429. The bucket hash in the headers is the route's, shared by every channel.
// Optionally a global limit counts every request of a token per second, a hidden shared limit
// refuses every Nth request to one resource, and every Nth 429 comes from the edge network.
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

    Reply limited(Reply reply);  // the edge network answers some of them itself
    void forgetExpired(std::chrono::steady_clock::time_point now);

    std::mutex mutex_;
    RateLimitConfig config_;
    std::map<std::string, Window> buckets_;
    std::map<std::string, Window> global_;
    std::map<std::string, int> sharedCounts_;  // requests per resource, all tokens together
    long long limitedAnswers_ = 0;
};

}  // namespace sw::fake
