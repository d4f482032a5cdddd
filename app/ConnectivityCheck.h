#pragma once

#include <boost/json.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/CommandTable.h"
#include "engine/discord/Endpoints.h"
#include "engine/net/HttpClient.h"

namespace sw::app {

struct ProbeTarget {
    std::string name;
    std::string url;
};

// What check_connectivity probes, one target after the other, and how long each may take.
struct ConnectivityCheck {
    std::vector<ProbeTarget> targets;
    std::chrono::milliseconds probeTimeout{8'000};

    // "Discord API" (the account path without a token, so a healthy answer is 401) and
    // "Discord CDN" (a default avatar).
    static ConnectivityCheck forEndpoints(const discord::Endpoints& endpoints);

    // One result per target: name, ok, status, message (the verdict in its first words) with
    // messageEntry (its catalogue entry) beside it, elapsedMs. Never fails.
    boost::json::array run(const net::HttpClient& http) const;
};

// The verdict for a request that got no response, from the client's failure cause: the time-out
// text, the refused-connection text, or the client's own description.
messages::Message probeFailureMessage(const net::HttpResult& failure);

void registerConnectivityCommand(CommandTable& table, const AppServices& services,
                                 ConnectivityCheck check = ConnectivityCheck::forEndpoints({}));

}  // namespace sw::app
