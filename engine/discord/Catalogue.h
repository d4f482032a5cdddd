#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/Account.h"
#include "engine/discord/ApiContext.h"
#include "engine/discord/ChannelRecord.h"
#include "engine/discord/TokenKind.h"
#include "engine/messages/Message.h"

namespace sw::discord {

// What a connection leaves in the application store. Each optional field is one the store must
// write; an absent one keeps whatever the store held.
struct StoreWrites {
    std::optional<std::string> token;  // the trimmed token
    std::optional<TokenKind> tokenType;
    std::optional<std::string> accountName;
    std::optional<std::string> accountTag;
    std::optional<bool> connected;
    std::optional<std::vector<GuildRecord>> guilds;
    std::optional<std::vector<ChannelRecord>> channels;
    bool clearSelection = false;  // selectedChannelIds is emptied
};

// The outcome of connectWithToken: `ok`, or the error to show; `writes` in either case.
struct ConnectionResult {
    bool ok = false;
    messages::Message error;
    StoreWrites writes;
    std::optional<Account> account;  // the account read, when it was
};

// How many times one guild's channel list is asked again after a 429 before the guild is left
// out of the catalogue.
inline constexpr int CATALOGUE_RATE_LIMIT_RETRIES = 3;

// Checks the token against Discord and loads the catalogue in one sweep: the account, every
// page of guilds, each guild's channels one after the other, then the direct messages. Every
// read is one attempt of the plain reader, except that a guild whose channel list answers 429 is
// waited out and asked again (CATALOGUE_RATE_LIMIT_RETRIES times). A guild or direct-message
// list that still fails is simply missing. When `previousToken` is another token, its shared
// clients are dropped first. Never raises.
//
// Failure paths and what they write: an empty or malformed token writes nothing; a failed account read writes
// only connected = false; a failed guild list writes the new token, kind and account fields
// with connected = false and keeps the old guilds and channels.
//
// `onProgress`, when given, hears after each guild's channel list how many of the guilds are read.
using ConnectProgress = std::function<void(std::size_t guildsRead, std::size_t guildCount)>;
ConnectionResult connectWithToken(const ApiContext& context, std::string_view token, TokenKind tokenKind,
                                  std::string_view previousToken = {},
                                  const ConnectProgress& onProgress = {});

}  // namespace sw::discord
