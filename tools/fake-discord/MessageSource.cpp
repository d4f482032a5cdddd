/*
 * Searches a MessageSource by message id through its positional idAt, which must give ids in
 * ascending order, and turns a stored message into the shape the API returns. StoredMessages sorts
 * its messages by id on construction to keep that order. servedMessage fills each reaction's
 * count, count_details, burst_colors, me and me_burst from the world-only user lists and removes
 * those lists, then strips the voters from every poll answer.
 */
#include "tools/fake-discord/MessageSource.h"

#include <algorithm>

namespace sw::fake {

// Binary search for the first index whose id is greater than `id`: with ids 10, 20, 30,
// upperBound(20) is 2 and upperBound(5) is 0.
std::size_t MessageSource::upperBound(std::uint64_t id) const {
    std::size_t low = 0, high = size();
    while (low < high) {
        const auto mid = low + (high - low) / 2;
        if (idAt(mid) <= id) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

std::size_t MessageSource::lowerBound(std::uint64_t id) const {
    // Ids are integers, so the first index with an id at least `id` is upperBound(id - 1):
    // lowerBound(20) is upperBound(19), which is 1. Id 0 is handled apart so id - 1 cannot wrap
    // round.
    return id == 0 ? 0 : upperBound(id - 1);
}

std::optional<std::size_t> MessageSource::find(std::uint64_t id) const {
    // lowerBound gives where the id would stand; the id check confirms it is really there.
    const auto index = lowerBound(id);
    if (index < size() && idAt(index) == id) {
        return index;
    }
    return std::nullopt;
}

StoredMessages::StoredMessages(std::vector<std::pair<std::uint64_t, boost::json::object>> messages)
    : messages_(std::move(messages)) {
    // Sorted by id so the binary searches hold; std::sort is not stable, so messages sharing an id
    // keep no set order.
    std::sort(messages_.begin(), messages_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace sw::fake

namespace sw::fake {

namespace {

// Takes a world-only list of reacting users out of the reaction; tells whether `viewerId` is in it.
std::int64_t takeUsers(boost::json::object& reaction, std::string_view key, std::string_view viewerId,
                       bool& viewerIn) {
    // Cleared first so a missing list reports the viewer as absent; an empty viewerId never
    // matches.
    viewerIn = false;
    const auto* list = reaction.if_contains(key);
    if (list == nullptr || !list->is_array()) {
        return 0;
    }
    for (const auto& user : list->as_array()) {
        const auto* id = user.is_object() ? user.as_object().if_contains("id") : nullptr;
        viewerIn = viewerIn ||
                   (id != nullptr && id->is_string() && !viewerId.empty() && id->as_string() == viewerId);
    }
    // Counts every listed entry, including those without an id.
    const auto count = static_cast<std::int64_t>(list->as_array().size());
    // Removed so the world-only list is not served.
    reaction.erase(key);
    return count;
}

void serveReactions(boost::json::object& message, std::string_view viewerId) {
    auto* reactions = message.if_contains("reactions");
    if (reactions == nullptr || !reactions->is_array()) {
        return;
    }
    for (auto& item : reactions->as_array()) {
        if (!item.is_object()) {
            continue;
        }
        auto& reaction = item.as_object();
        bool me = false, meBurst = false;
        const auto normalUsers = takeUsers(reaction, "users", viewerId, me);
        const auto burst = takeUsers(reaction, "burst_users", viewerId, meBurst);
        // A world's `count` is the total; without one the listed users are all there are.
        const auto* given = reaction.if_contains("count");
        // Users 2 and burst 1 without a count give total 3 and normal 2; a given count of 10 with
        // burst 1 gives normal 9, and normal is clamped at 0 when burst exceeds the count.
        const auto total = given != nullptr && given->is_int64() ? given->as_int64() : normalUsers + burst;
        reaction["count"] = total;
        // emplace keeps any of these keys the world already set, whereas count is always written.
        reaction.emplace(
            "count_details",
            boost::json::object{{"burst", burst}, {"normal", std::max<std::int64_t>(0, total - burst)}});
        reaction.emplace("burst_colors", burst > 0 ? boost::json::array{"#f5c400"} : boost::json::array{});
        reaction.emplace("me", me);
        reaction.emplace("me_burst", meBurst);
    }
}

}  // namespace

// Takes the message by value and returns the altered copy.
boost::json::object servedMessage(boost::json::object message, std::string_view viewerId) {
    serveReactions(message, viewerId);
    // Poll voters are read through their own route, never with the message.
    if (auto* poll = message.if_contains("poll"); poll != nullptr && poll->is_object()) {
        if (auto* answers = poll->as_object().if_contains("answers");
            answers != nullptr && answers->is_array()) {
            for (auto& answer : answers->as_array()) {
                if (answer.is_object()) {
                    answer.as_object().erase("voters");
                }
            }
        }
    }
    return message;
}

}  // namespace sw::fake
