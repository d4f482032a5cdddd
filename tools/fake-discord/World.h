#pragma once

#include <boost/json.hpp>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/fake-discord/MessageSource.h"

namespace sw::fake {

// A world file that cannot be served; the message names the place and the fault.
struct WorldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One accepted Authorization value and what it may read.
struct TokenGrant {
    std::string token;   // the whole header value, "Bot " included for bot tokens
    std::string userId;  // the account behind it
    bool bot = false;
    std::vector<std::string> guildIds;        // guilds it sees; empty = every guild
    std::vector<std::string> deniedChannels;  // 403 on /channels/{id} and everything below it
    std::vector<std::string> deniedPaths;     // 403 on API paths beginning with one of these
};

struct Guild {
    boost::json::object object;  // the guild as /guilds/{id} lists it, without roles
    boost::json::array roles;
    std::vector<std::string> channelIds;  // listing order; threads are not listed here
    std::vector<std::string> threadIds;
    std::map<std::string, boost::json::object> members;  // by user id
};

struct Channel {
    boost::json::object object;
    std::string guildId;  // empty for direct and group messages
    bool thread = false;
    std::shared_ptr<const MessageSource> messages;  // never null
    // Users who joined the thread (world-only `member_ids`, and the thread's owner).
    std::vector<std::string> threadMemberIds;
};

struct CdnFile {
    std::string contentType;
    std::string bytes;
};

// A thread search whose index is "not ready": its next `answers` searches get 202.
struct PendingSearch {
    std::string channelId;
    int answers = 1;
    double retryAfterSeconds = 2.0;
};

struct WorldData {
    std::vector<TokenGrant> tokens;
    std::unordered_map<std::string, boost::json::object> users;
    std::vector<Guild> guilds;
    std::unordered_map<std::string, Channel> channels;  // guild channels, threads and direct channels
    std::vector<std::string> directChannelIds;
    std::unordered_map<std::string, boost::json::object> invites;  // by code
    std::unordered_map<std::string, CdnFile> cdn;                  // by path
    std::vector<PendingSearch> pendingSearches;
    // Sign attachment addresses and refuse unsigned or expired ones, as Discord's CDN does.
    bool signedAttachments = true;
    // Answer any image path under the CDN's folders with a small generated file.
    bool placeholderMedia = false;
};

// Everything fake-discord serves. Copies share the same immutable data.
class World {
  public:
    static World fromJson(std::string_view jsonText);  // throws WorldError with a clear message
    static World fromFile(const std::string& path);    // throws WorldError
    // One guild, one user token "user-token" (and a bot token "Bot bot-token"), `channels` text
    // channels each with `messagesPerChannel` synthetic messages (realistic mix), deterministic by seed.
    static World synthetic(int messagesPerChannel, int channels = 1, unsigned seed = 1);
    // The first `count` messages a synthetic channel would hold, in served form, for fixtures.
    static boost::json::array syntheticMessages(int count, unsigned seed = 1);

    explicit World(std::shared_ptr<const WorldData> data);

    const WorldData& data() const { return *data_; }
    const TokenGrant* grant(std::string_view authorization) const;
    const boost::json::object* user(const std::string& id) const;
    const Guild* guild(const std::string& id) const;
    const Channel* channel(const std::string& id) const;

  private:
    std::shared_ptr<const WorldData> data_;
};

}  // namespace sw::fake
