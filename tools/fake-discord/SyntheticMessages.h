#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/fake-discord/MessageSource.h"

namespace sw::fake {

// The people, roles, channels and emoji that synthetic messages refer to.
struct SyntheticCast {
    std::string guildId;                     // empty for direct messages
    std::vector<boost::json::object> users;  // the last one is a bot
    std::vector<std::string> roleIds;
    std::vector<std::string> channelIds;  // channels a message may mention
    // Threads of the guild: "thread created" notices point at the first, and a channel's first
    // active thread was started from one of its messages.
    std::vector<boost::json::object> threads;
    std::string inviteCode;
};

// The id of message `index` of synthetic channel `channelNumber`.
std::uint64_t syntheticMessageId(unsigned seed, unsigned channelNumber, std::size_t index);

// A channel whose messages are made on demand from (seed, channel number, index): the same
// message every time, ids increasing with time, a realistic mix of what people post.
// Media addresses begin with "{origin}", which the server replaces with its own address.
class SyntheticMessages final : public MessageSource {
  public:
    SyntheticMessages(std::shared_ptr<const SyntheticCast> cast, std::string channelId,
                      unsigned channelNumber, std::size_t count, unsigned seed);
    std::size_t size() const override { return count_; }
    std::uint64_t idAt(std::size_t index) const override;
    boost::json::object messageAt(std::size_t index) const override;

  private:
    boost::json::object make(std::size_t index, bool withReply) const;

    std::shared_ptr<const SyntheticCast> cast_;
    std::string channelId_;
    unsigned channelNumber_;
    std::size_t count_;
    unsigned seed_;
    const boost::json::object* startedThread_ = nullptr;  // a thread started from this channel
};

}  // namespace sw::fake
