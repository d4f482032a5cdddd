#pragma once

#include <boost/json.hpp>
#include <string>
#include <string_view>

#include "engine/discord/Account.h"
#include "engine/discord/ApiContext.h"

namespace sw::discord {

// One-shot reads of the REST API for sign-in and manual channel lookups: one attempt each, no
// retries; each waits its turn under the token's learned limits (ApiContext::limits), so it does
// not meet a 429 that requests running beside it could have foreseen. A status other than 2xx
// raises DiscordApiError with its describeStatus text; a request that got no answer raises
// TransportError.

// GET on the API base + path with the token as the whole Authorization value; the parsed body.
boost::json::value apiGet(const ApiContext& context, std::string_view path, const std::string& token);

Account fetchMe(const ApiContext& context, const std::string& token);
// The account's guilds as Discord lists them (partial guild objects), every page of them.
boost::json::array fetchGuilds(const ApiContext& context, const std::string& token);
// Ids that are not decimal digits are refused with DiscordApiError (status 400) before any request.
boost::json::array fetchGuildChannels(const ApiContext& context, const std::string& token,
                                      std::string_view guildId);
boost::json::array fetchDirectChannels(const ApiContext& context, const std::string& token);
boost::json::object fetchChannel(const ApiContext& context, const std::string& token,
                                 std::string_view channelId);

}  // namespace sw::discord
