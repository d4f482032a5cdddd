/*
 * Opens the run's gateway connection on first use and splits each member read into requests of at
 * most GatewayConnection::MAX_USER_IDS ids, merging their members and not-found ids. A
 * GatewayUnavailable while connecting or reading sets unusable_ under the lock, after which read
 * answers nothing for the rest of the run.
 */
#include "engine/export/lookups/MemberGateway.h"

#include <algorithm>
#include <iterator>

namespace sw::exporter {

using discord::gateway::GatewayConnection;
using discord::gateway::GatewayMembers;
using discord::gateway::GatewayUnavailable;

std::shared_ptr<GatewayConnection> MemberGateway::connection() {
    std::lock_guard lock(mutex_);
    if (unusable_) {
        return nullptr;
    }
    if (!connection_) {
        try {
            connection_ = connect_();
        } catch (const GatewayUnavailable&) {
            unusable_ = true;
        }
    }
    return connection_;
}

std::optional<GatewayMembers> MemberGateway::read(const std::string& guildId,
                                                  const std::vector<std::string>& userIds) {
    // The shared pointer keeps the connection alive for this read even if close or another
    // thread's failure drops connection_ meanwhile.
    const std::shared_ptr<GatewayConnection> open = connection();
    if (!open) {
        return std::nullopt;
    }
    GatewayMembers all;
    try {
        // With a limit of 100 and 250 ids, the requests take ids 0–99, 100–199 and 200–249.
        for (std::size_t start = 0; start < userIds.size(); start += GatewayConnection::MAX_USER_IDS) {
            const auto end = userIds.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                   userIds.size(), start + GatewayConnection::MAX_USER_IDS));
            GatewayMembers part = open->requestMembers(
                guildId, std::vector<std::string>(userIds.begin() + static_cast<std::ptrdiff_t>(start), end));
            std::move(part.members.begin(), part.members.end(), std::back_inserter(all.members));
            std::move(part.notFound.begin(), part.notFound.end(), std::back_inserter(all.notFound));
        }
    } catch (const GatewayUnavailable&) {
        std::lock_guard lock(mutex_);
        unusable_ = true;
        connection_.reset();
        // What the finished requests answered still counts; the rest is read another way.
    }
    return all;
}

bool MemberGateway::fellBack() const {
    std::lock_guard lock(mutex_);
    return unusable_;
}

void MemberGateway::close() {
    std::shared_ptr<GatewayConnection> closing;
    {
        std::lock_guard lock(mutex_);
        // The reference taken here is released only after the lock is.
        closing.swap(connection_);
    }
}

}  // namespace sw::exporter
