#include "tools/fake-discord/MessageSource.h"

#include <algorithm>

namespace sw::fake {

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
    return id == 0 ? 0 : upperBound(id - 1);
}

std::optional<std::size_t> MessageSource::find(std::uint64_t id) const {
    const auto index = lowerBound(id);
    if (index < size() && idAt(index) == id) {
        return index;
    }
    return std::nullopt;
}

StoredMessages::StoredMessages(std::vector<std::pair<std::uint64_t, boost::json::object>> messages)
    : messages_(std::move(messages)) {
    std::sort(messages_.begin(), messages_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace sw::fake

namespace sw::fake {

namespace {

void serveReactions(boost::json::object& message) {
    auto* reactions = message.if_contains("reactions");
    if (reactions == nullptr || !reactions->is_array()) {
        return;
    }
    for (auto& item : reactions->as_array()) {
        if (!item.is_object()) {
            continue;
        }
        auto& reaction = item.as_object();
        std::int64_t users = 0;
        if (const auto* list = reaction.if_contains("users"); list != nullptr && list->is_array()) {
            users = static_cast<std::int64_t>(list->as_array().size());
            reaction.erase("users");
        }
        if (!reaction.contains("count")) {
            reaction["count"] = users;
        }
        const auto count = reaction["count"];
        reaction.emplace("count_details", boost::json::object{{"burst", 0}, {"normal", count}});
        reaction.emplace("burst_colors", boost::json::array{});
        reaction.emplace("me", false);
        reaction.emplace("me_burst", false);
        reaction.emplace("burst_count", 0);
    }
}

}  // namespace

boost::json::object servedMessage(boost::json::object message) {
    serveReactions(message);
    if (auto* replied = message.if_contains("referenced_message");
        replied != nullptr && replied->is_object()) {
        serveReactions(replied->as_object());
    }
    return message;
}

}  // namespace sw::fake
