#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/Account.h"
#include "engine/discord/ApiContext.h"
#include "engine/discord/Cancellation.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/discord/DiscordError.h"
#include "engine/discord/RateLimitPreference.h"
#include "engine/discord/TokenKind.h"
#include "engine/model/Channel.h"
#include "engine/model/Emoji.h"
#include "engine/model/Guild.h"
#include "engine/model/Invite.h"
#include "engine/model/Member.h"
#include "engine/model/Message.h"
#include "engine/model/Role.h"
#include "engine/model/User.h"

namespace sw::discord {

// Which way a page of messages reads from its cursor.
enum class PagingDirection {
    After,   // messages newer than the cursor
    Before,  // messages older than the cursor
};

// Which archived threads a listing names.
enum class ArchivedThreads { Public, Private };

// The one road to Discord's REST API: every request path the product sends is written here, every
// answer is judged here (a status outside 2xx, a body that is not the endpoint's JSON, a body
// beyond the context's maxAnswerBytes all raise DiscordError) and read into the model's records.
// Ids are checked before any request: one that is not a Discord id raises DiscordError of kind
// InvalidId and nothing is sent.
//
// A road either goes through the shared rate-limited client of its token (every export read:
// waits, retries and back-off, see DiscordApiClient) or makes one attempt per read (sign-in and
// manual lookups, see once()). Every member is safe to call from many threads at once.
class DiscordApi {
  public:
    // The most messages, guilds or archived threads one page asks for.
    static constexpr int MESSAGE_PAGE = 100;
    static constexpr int GUILD_PAGE = 200;
    static constexpr int ARCHIVED_THREAD_PAGE = 100;
    static constexpr int REACTION_USERS_PAGE = 100;
    // How often a thread search that answers "index not ready" (202) is asked again.
    static constexpr int SEARCH_NOT_READY_RETRIES = 3;

    // Reads through the shared client of this token, preference and kind; `cancellation`, when
    // given, wakes every wait and stops every read with OperationCancelled.
    DiscordApi(std::shared_ptr<const ApiContext> context, const std::string& token,
               RateLimitPreference preference, TokenKind tokenKind,
               const Cancellation* cancellation = nullptr);
    // One attempt per read, no retries; the context must outlive the road.
    static DiscordApi once(const ApiContext& context, std::string token);

    // The address of the account read. Without a token it answers 401, which shows that the
    // API is reachable: the connectivity check probes it.
    static std::string accountUrl(const Endpoints& endpoints);

    Account account() const;
    // Every guild of the account, page after page, as Discord lists them.
    std::vector<model::Guild> guilds() const;
    model::Guild guild(std::string_view guildId) const;
    std::vector<model::Role> roles(std::string_view guildId) const;
    std::vector<model::Channel> guildChannels(std::string_view guildId) const;
    std::vector<model::Channel> directChannels() const;
    model::Channel channel(std::string_view channelId) const;
    // Up to `limit` messages beyond `cursor` in `direction`, newest first as Discord answers. Every
    // message has a Discord id, and a page that does not move past its cursor raises DiscordError
    // of kind Stalled: a server answering the same page again would otherwise be asked forever.
    // With keepJson each message also holds Discord's object as text (model::Message::json).
    std::vector<model::Message> messagePage(std::string_view channelId, std::uint64_t cursor,
                                            PagingDirection direction, int limit = MESSAGE_PAGE,
                                            bool keepJson = false) const;
    model::Member member(std::string_view guildId, std::string_view userId) const;
    // A page of the users who reacted with `emoji` to the message, in id order after the user id
    // `after` ("" from the start): those of normal reactions, or of burst (super) reactions.
    enum class ReactionType { Normal = 0, Burst = 1 };
    std::vector<model::User> reactionUsers(std::string_view channelId, std::string_view messageId,
                                           const model::Emoji& emoji,
                                           ReactionType type = ReactionType::Normal,
                                           std::string_view after = "") const;
    model::Invite invite(std::string_view code) const;
    // The gateway's address as Discord names it (not yet checked: see gatewayAddress).
    std::string gatewayUrl() const;

    // Thread listings: the guild's active threads (bots), a channel's archived ones older than
    // the ISO 8601 `before` ("" for the newest), and a channel's thread search (user tokens),
    // newest activity first from `offset`. A search still building its index (202) is waited
    // out and asked again SEARCH_NOT_READY_RETRIES times before it raises Rejected.
    model::ThreadListing activeThreads(std::string_view guildId) const;
    model::ThreadListing archivedThreads(std::string_view channelId, ArchivedThreads kind,
                                         std::string_view before) const;
    model::ThreadListing searchThreads(std::string_view channelId, bool archived, std::size_t offset) const;

  private:
    DiscordApi(const ApiContext& context, std::string token);

    // The answer of a GET on the API path, 2xx only.
    net::HttpResponse get(const std::string& path) const;

    const ApiContext* context_;
    std::shared_ptr<const ApiContext> sharedContext_;  // keeps context_ alive for shared clients
    std::string token_;                                // for one-attempt reads
    std::shared_ptr<DiscordApiClient> client_;         // none: one attempt per read
    const Cancellation* cancellation_ = nullptr;
};

}  // namespace sw::discord
