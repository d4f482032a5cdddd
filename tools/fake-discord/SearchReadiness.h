#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/fake-discord/World.h"

namespace sw::fake {

// Channels whose thread search index is still being built: Discord answers their searches with
// 202 and a `retry_after` until the index is ready. Each pending search counts down one answer.
class SearchReadiness {
  public:
    explicit SearchReadiness(const std::vector<PendingSearch>& pending);

    void setPending(const PendingSearch& pending);
    // The seconds to tell the caller to wait when the channel's index is not ready yet.
    std::optional<double> take(const std::string& channelId);

  private:
    std::mutex mutex_;
    std::map<std::string, PendingSearch> pending_;
};

}  // namespace sw::fake
