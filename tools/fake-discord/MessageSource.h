#pragma once

#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sw::fake {

// The messages of one channel, oldest first. A source either holds them (world files) or makes
// each one on demand (the synthetic world), so a channel of a million messages costs no memory.
// Messages come in the world's own form: reactions may still carry their `users` lists.
class MessageSource {
  public:
    virtual ~MessageSource() = default;
    virtual std::size_t size() const = 0;
    // Ids strictly increase with the index.
    virtual std::uint64_t idAt(std::size_t index) const = 0;
    virtual boost::json::object messageAt(std::size_t index) const = 0;

    // Index of the first message whose id is greater than `id` (size() when there is none).
    std::size_t upperBound(std::uint64_t id) const;
    // Index of the first message whose id is at least `id`.
    std::size_t lowerBound(std::uint64_t id) const;
    std::optional<std::size_t> find(std::uint64_t id) const;
};

class StoredMessages final : public MessageSource {
  public:
    // Takes messages in any order; duplicates must have been rejected by the caller.
    explicit StoredMessages(std::vector<std::pair<std::uint64_t, boost::json::object>> messages);
    std::size_t size() const override { return messages_.size(); }
    std::uint64_t idAt(std::size_t index) const override { return messages_[index].first; }
    boost::json::object messageAt(std::size_t index) const override { return messages_[index].second; }

  private:
    std::vector<std::pair<std::uint64_t, boost::json::object>> messages_;
};

}  // namespace sw::fake

namespace sw::fake {

// A message as the API lists it to `viewerId`: the world-only `users` and `burst_users` of each
// reaction removed, `count`, `count_details`, `me` and `me_burst` filled in from them.
boost::json::object servedMessage(boost::json::object message, std::string_view viewerId = {});

}  // namespace sw::fake
