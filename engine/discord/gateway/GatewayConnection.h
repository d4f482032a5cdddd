#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/discord/Cancellation.h"
#include "engine/discord/gateway/GatewayAddress.h"
#include "engine/model/Member.h"

namespace sw::discord::gateway {

// The gateway cannot serve (any more): refused, closed with an error, silent past its time, a
// bot without the intent it needs, or frames that make no sense. `what()` says which, for the log;
// it never holds the token.
class GatewayUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The members the gateway found for one request, and the users it said are no members.
struct GatewayMembers {
    std::vector<model::Member> members;
    std::vector<std::string> notFound;
};

struct GatewayLimits {
    std::chrono::milliseconds connectTimeout{10'000};
    // The longest wait for the whole answer of one request (after any rate-limit wait).
    std::chrono::milliseconds answerTimeout{15'000};
    // A RATE_LIMITED that asks to wait longer than this ends the request.
    std::chrono::milliseconds longestRateLimitWait{60'000};
    // The largest frame read; one chunk of a hundred members stays far below it.
    std::size_t maxFrameBytes = std::size_t{1} << 20;
    // Discord closes a connection that sends more than 120 frames in 60 s; member requests keep a
    // few of them for heartbeats.
    int sendsPerWindow = 120;
    int heartbeatReserve = 6;
    std::chrono::milliseconds sendWindow{60'000};
    int maxReconnects = 3;
};

// One bot's connection to Discord's gateway, used to read guild members in batches ("Request
// Guild Members"). It identifies with the GUILDS intent alone: a request by user ids needs no
// privileged intent. It keeps its heartbeat, stays under the send limit, resumes after a drop or
// when Discord asks it to reconnect, and waits out RATE_LIMITED. Every wait is bounded and wakes
// on the run's cancellation. Safe to use from many threads at once; the destructor closes it.
class GatewayConnection {
  public:
    // The most user ids in one request.
    static constexpr std::size_t MAX_USER_IDS = 100;

    // Connects to `address` and identifies with `botToken` (the token without "Bot "). Raises
    // GatewayUnavailable when that fails, OperationCancelled when the run was cancelled.
    GatewayConnection(const GatewayAddress& address, std::string botToken, const Endpoints& endpoints,
                      GatewayLimits limits = {}, const Cancellation* cancellation = nullptr);
    ~GatewayConnection();
    GatewayConnection(const GatewayConnection&) = delete;
    GatewayConnection& operator=(const GatewayConnection&) = delete;

    // The members of up to MAX_USER_IDS users of a guild. Members of users not asked for are
    // left out. Raises GatewayUnavailable (then every later request does too) or
    // OperationCancelled.
    GatewayMembers requestMembers(const std::string& guildId, const std::vector<std::string>& userIds);

  private:
    class Session;
    std::shared_ptr<Session> session_;
};

}  // namespace sw::discord::gateway
