/*
 * Keeps per-channel countdowns under a mutex: setPending stores or clears a channel, and take
 * spends one answer.
 */
#include "tools/fake-discord/SearchReadiness.h"

namespace sw::fake {

SearchReadiness::SearchReadiness(const std::vector<PendingSearch>& pending) {
    for (const auto& search : pending) {
        setPending(search);
    }
}

void SearchReadiness::setPending(const PendingSearch& pending) {
    std::lock_guard lock(mutex_);
    if (pending.answers > 0) {
        pending_[pending.channelId] = pending;
    } else {
        pending_.erase(pending.channelId);
    }
}

std::optional<double> SearchReadiness::take(const std::string& channelId) {
    std::lock_guard lock(mutex_);
    const auto found = pending_.find(channelId);
    if (found == pending_.end()) {
        return std::nullopt;
    }
    const auto retryAfter = found->second.retryAfterSeconds;
    // With answers 2, two takes return retryAfterSeconds, the second erasing the entry; a third
    // returns nothing.
    if (--found->second.answers <= 0) {
        pending_.erase(found);
    }
    return retryAfter;
}

}  // namespace sw::fake
