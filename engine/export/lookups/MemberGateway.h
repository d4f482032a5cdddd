#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/discord/gateway/GatewayConnection.h"

namespace sw::exporter {

// The gateway connection of one run and token, shared by its jobs: opened when a batch of members
// is first asked for, closed with the run. Once the gateway cannot be used it is not tried again
// in the run, and the run says so once. Safe to use from many threads at once.
class MemberGateway {
  public:
    // Opens the connection; raises GatewayUnavailable or OperationCancelled.
    using Connect = std::function<std::unique_ptr<discord::gateway::GatewayConnection>()>;

    explicit MemberGateway(Connect connect) : connect_(std::move(connect)) {}

    // The members of `userIds` of a guild, a hundred to a request; nothing when the gateway cannot
    // be used. Raises OperationCancelled.
    std::optional<discord::gateway::GatewayMembers> read(const std::string& guildId,
                                                         const std::vector<std::string>& userIds);
    // True once the gateway was given up in this run.
    bool fellBack() const;
    // Closes the connection (the run is over, or cancelled).
    void close();

  private:
    std::shared_ptr<discord::gateway::GatewayConnection> connection();

    Connect connect_;
    mutable std::mutex mutex_;
    std::shared_ptr<discord::gateway::GatewayConnection> connection_;
    bool unusable_ = false;
};

}  // namespace sw::exporter
