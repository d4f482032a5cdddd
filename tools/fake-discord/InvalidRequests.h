#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace sw::fake {

// Discord blocks an address for a while once it has had too many 401, 403 and 429 answers
// (10,000 in 10 minutes; a 429 of the shared scope does not count). This counts them per token,
// so a test or a benchmark can see when a client would have been blocked.
class InvalidRequests {
  public:
    void configure(int limit, double windowSeconds);

    struct Warning {
        std::string text;
        bool first = false;  // the answer that passed the limit
    };

    // Counts an answer for `who` (a token, or empty for unknown tokens); `account` names it in
    // the warning. Gives the warning when the count has passed the limit in the current window.
    std::optional<Warning> count(const std::string& who, const std::string& account, int status,
                                 bool sharedScope);

  private:
    struct Window {
        std::chrono::steady_clock::time_point endsAt;
        long long count = 0;
    };

    std::mutex mutex_;
    int limit_ = 10'000;
    std::chrono::steady_clock::duration window_ = std::chrono::minutes(10);
    std::map<std::string, Window> windows_;  // known tokens and one entry for all unknown ones
};

}  // namespace sw::fake
