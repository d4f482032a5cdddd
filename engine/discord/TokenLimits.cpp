/*
 * Keeps one BucketLimits per token in a small most-recently-used list under a mutex, so every
 * caller with the same token shares the same limits.
 */
#include "engine/discord/TokenLimits.h"

#include <algorithm>
#include <functional>

namespace sw::discord {

std::shared_ptr<BucketLimits> TokenLimits::forToken(std::string_view token, Clock& clock) {
    // Entries are matched on this std::hash digest alone.
    const std::size_t digest = std::hash<std::string_view>{}(token);
    std::lock_guard lock(mutex_);
    const auto found = std::ranges::find(entries_, digest, &decltype(entries_)::value_type::first);
    if (found != entries_.end()) {
        entries_.splice(entries_.end(), entries_, found);
    } else {
        entries_.emplace_back(digest, std::make_shared<BucketLimits>(clock));
        // The least recently used entry is dropped, but holders of its shared_ptr keep using it.
        // The clock is used only when an entry is created.
        while (entries_.size() > MAX_TOKENS) {
            entries_.pop_front();
        }
    }
    return entries_.back().second;
}

}  // namespace sw::discord
