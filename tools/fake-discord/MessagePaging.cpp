/*
 * Chooses which messages a channel-history query returns, as positions into a MessageSource
 * ordered by ascending id, reversed into newest-first order on every path.
 */
#include "tools/fake-discord/MessagePaging.h"

#include <algorithm>

namespace sw::fake {

namespace {

// [first, last) listed newest first.
std::vector<std::size_t> newestFirst(std::size_t first, std::size_t last) {
    std::vector<std::size_t> page;
    page.reserve(last - first);
    for (auto index = last; index > first; --index) {
        page.push_back(index - 1);
    }
    return page;
}

}  // namespace

std::vector<std::size_t> selectPage(const MessageSource& messages, const PageQuery& query) {
    // A negative limit is treated as 0, which yields an empty page.
    const auto limit = static_cast<std::size_t>(std::max(query.limit, 0));
    const auto total = messages.size();
    if (query.around) {
        // The message itself (when it exists) and the newer ones take the larger half.
        const auto pivot = messages.lowerBound(*query.around);
        // With limit 5 and the pivot at index 10: 2 below, so first 8 and last 13, returning 12,
        // 11, 10, 9, 8.
        const auto below = limit / 2;
        const auto first = pivot - std::min(pivot, below);
        const auto last = std::min(total, pivot + (limit - below));
        return newestFirst(first, last);
    }
    if (query.before) {
        const auto last = messages.lowerBound(*query.before);
        // lowerBound excludes the cursor message itself from the page.
        return newestFirst(last - std::min(last, limit), last);
    }
    if (query.after) {
        // upperBound also excludes the cursor, taking the oldest messages newer than it.
        const auto first = messages.upperBound(*query.after);
        return newestFirst(first, std::min(total, first + limit));
    }
    return newestFirst(total - std::min(total, limit), total);
}

}  // namespace sw::fake
