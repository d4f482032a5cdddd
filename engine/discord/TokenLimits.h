#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "engine/discord/BucketLimits.h"
#include "engine/discord/Clock.h"

namespace sw::discord {

// The limits learned for each token, so that every request made with a token through one
// ApiContext (sign-in reads, resolution, every client and preference) counts against the same
// buckets and the same global rate. Entries are found by a digest of the token, never the token
// itself; at most MAX_TOKENS are kept, the least recently used dropped first. Thread-safe.
class TokenLimits {
  public:
    static constexpr std::size_t MAX_TOKENS = 8;

    // The limits of this token, created on first use with the given clock.
    std::shared_ptr<BucketLimits> forToken(std::string_view token, Clock& clock);

  private:
    std::mutex mutex_;
    std::list<std::pair<std::size_t, std::shared_ptr<BucketLimits>>> entries_;  // oldest use first
};

}  // namespace sw::discord
