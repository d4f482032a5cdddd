#pragma once

#include <string>
#include <string_view>

namespace sw::discord {

// The rate-limit route of a request: its path without origin or query, with every id replaced by
// "{id}" except the major parameter (the channel, guild or webhook id right after
// "/channels/", "/guilds/" or "/webhooks/"), and the emoji of a reaction path and the code of an
// invite path replaced too. Requests with one route key always share one Discord bucket.
std::string routeKey(std::string_view endpoint);

// The major parameter of a route key ("" when it has none). Discord's buckets are identified by
// their hash together with this value.
std::string_view majorParameter(std::string_view routeKey);

}  // namespace sw::discord
