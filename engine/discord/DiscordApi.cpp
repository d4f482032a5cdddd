/*
 * Turns each Discord REST read into a request path and parses the answer into model records. Each
 * method builds its path from ids checked by pathId or free text passed through percentEncode,
 * then sends it through get. get uses the shared rate-limited client when there is one and a
 * single attempt otherwise, and turns any status outside 2xx into a DiscordError, adding a
 * retry-after only for a 429. readJson parses each body in a per-call arena, and a body of the
 * wrong shape raises Malformed with the response status. The paged reads check that each page
 * moves past its cursor, so a server repeating itself cannot keep them looping.
 */
#include "engine/discord/DiscordApi.h"

#include <boost/json.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <cmath>

#include "engine/discord/CdnAddresses.h"
#include "engine/discord/RateLimiter.h"
#include "engine/discord/RetryAfter.h"
#include "engine/discord/Snowflake.h"
#include "engine/model/Parse.h"
#include "engine/model/Snowflake.h"

namespace sw::discord {

namespace json = boost::json;

namespace {

// Shared by account() and accountUrl, so the connectivity probe and the account read name the same
// path.
constexpr std::string_view ACCOUNT_PATH = "/users/@me";

// Text as it may stand in a path or a query: RFC 3986's unreserved characters as they are,
// every other byte percent-encoded.
std::string percentEncode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Unsigned, so a byte above 0x7F gives nibbles 8 to F; a signed char would shift to a
        // negative index into HEX.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            // Example: a space (0x20) becomes %20, and a colon becomes %3A; each byte of a
            // multi-byte UTF-8 character is encoded on its own.
            encoded += '%';
            encoded += HEX[byte >> 4];
            encoded += HEX[byte & 0x0F];
        }
    }
    return encoded;
}

// The id as it goes into a path; anything but a Discord id is refused before a request is made.
std::string pathId(std::string_view id) {
    if (!isDiscordId(id)) {
        throw DiscordError(DiscordErrorKind::InvalidId, 0);
    }
    return std::string(id);
}

// Carries the status of the answer that failed to parse; [[noreturn]] lets callers use it where a
// value would otherwise be needed.
[[noreturn]] void malformed(int status) {
    throw DiscordError(DiscordErrorKind::Malformed, status);
}

// Reads the answer's JSON with `read`; the parsed values live in one arena, given back at once.
template <typename Read>
auto readJson(const net::HttpResponse& response, Read read) {
    // The arena frees nothing until it dies at the end of this call, along with the parsed value,
    // so `read` must copy out everything it returns.
    boost::json::monotonic_resource arena;
    boost::system::error_code error;
    const json::value body = json::parse(response.body, error, &arena);
    if (error) {
        malformed(response.status);
    }
    return read(body);
}

// Unwraps a parser's result; a record the parser could not build makes the whole answer Malformed.
template <typename Record>
Record required(std::optional<Record> record, int status) {
    if (!record) {
        malformed(status);
    }
    return std::move(*record);
}

const json::array& expectArray(const json::value& body, int status) {
    // A list endpoint whose body is an object or scalar is malformed, not an empty list.
    if (!body.is_array()) {
        malformed(status);
    }
    return body.get_array();
}

template <typename Record, typename Parse>
std::vector<Record> listOf(const net::HttpResponse& response, Parse parse) {
    // Entries the parser rejects are dropped and the rest kept; only a body that is not an array
    // fails the list.
    return readJson(response, [&](const json::value& body) {
        std::vector<Record> records;
        for (const json::value& entry : expectArray(body, response.status)) {
            if (std::optional<Record> record = parse(entry)) {
                records.push_back(std::move(*record));
            }
        }
        return records;
    });
}

model::ThreadListing threadListing(const net::HttpResponse& response) {
    return readJson(response, [&](const json::value& body) {
        // Unlike listOf, a listing the parser cannot read fails the whole answer as Malformed.
        return required(model::parseThreadListing(body), response.status);
    });
}

// The seconds a 429 asks to wait, from its header or its body, when it says.
std::optional<double> retryAfterOf(const net::HttpResponse& response, std::int64_t nowMs) {
    // The header wins; the body is read only when the header is absent or unreadable. No default
    // is filled in, so the error may carry no retry-after.
    std::optional<double> retryAfter;
    if (const auto header = response.header("retry-after")) {
        retryAfter = DiscordApiClient::parseRetryAfter(*header, nowMs);
    }
    if (!retryAfter) {
        retryAfter = bodyRetryAfter(response.body);
    }
    return retryAfter;
}

}  // namespace

// Members initialise in declaration order, so context_ and sharedContext_ take the pointer before
// it is moved into sharedFor; sharedContext_ keeps context_ alive.
DiscordApi::DiscordApi(std::shared_ptr<const ApiContext> context, const std::string& token,
                       RateLimitPreference preference, TokenKind tokenKind, const Cancellation* cancellation)
    : context_(context.get()),
      sharedContext_(context),
      client_(DiscordApiClient::sharedFor(std::move(context), token, preference, tokenKind)),
      cancellation_(cancellation) {}

// Used only by once(): with no client_, get() falls back to fetchOnce with this stored token.
DiscordApi::DiscordApi(const ApiContext& context, std::string token)
    : context_(&context), token_(std::move(token)) {}

DiscordApi DiscordApi::once(const ApiContext& context, std::string token) {
    return DiscordApi(context, std::move(token));
}

net::HttpResponse DiscordApi::get(const std::string& path) const {
    // With a client the request gets the client's waits and retries and this road's cancellation;
    // without one, fetchOnce makes a single attempt.
    net::HttpResponse response = client_
                                     ? client_->fetch(path, {.headers = {}, .cancellation = cancellation_})
                                     : DiscordApiClient::fetchOnce(*context_, token_, path);
    // The whole 2xx range counts as success, so a 202 from thread search comes back here for
    // searchThreads to handle.
    if (response.status >= 200 && response.status <= 299) {
        return response;
    }
    const DiscordErrorKind kind = DiscordError::kindOfStatus(response.status);
    // Only a 429 looks for a retry-after; the context clock supplies the current time that
    // parseRetryAfter is given.
    const std::optional<double> retryAfter = kind == DiscordErrorKind::RateLimited
                                                 ? retryAfterOf(response, context_->clock.nowMs())
                                                 : std::nullopt;
    throw DiscordError(kind, response.status, std::move(response.body), retryAfter);
}

std::string DiscordApi::accountUrl(const Endpoints& endpoints) {
    return endpoints.apiBase + std::string(ACCOUNT_PATH);
}

Account DiscordApi::account() const {
    const net::HttpResponse response = get(std::string(ACCOUNT_PATH));
    const model::User user = readJson(
        response, [&](const json::value& body) { return required(model::parseUser(body), response.status); });
    // A user with no id or no username cannot make an Account, so the answer counts as malformed.
    if (user.id.empty() || !user.username) {
        malformed(response.status);
    }
    Account account;
    account.id = user.id;
    account.username = *user.username;
    account.globalName = user.global_name;
    account.discriminator = user.discriminator.value_or("0");
    // An empty avatar hash leaves avatarUrl unset rather than building an address with an empty
    // hash.
    if (user.avatar && !user.avatar->empty()) {
        account.avatarUrl = accountAvatarUrl(context_->endpoints, account.id, *user.avatar);
    }
    return account;
}

std::vector<model::Guild> DiscordApi::guilds() const {
    // Discord lists at most GUILD_PAGE guilds per request, so an account in more pages by
    // `after` until a page comes back short.
    std::vector<model::Guild> guilds;
    std::optional<std::uint64_t> after;
    for (;;) {
        std::string path = "/users/@me/guilds?limit=" + std::to_string(GUILD_PAGE);
        if (after) {
            path += "&after=" + std::to_string(*after);
        }
        const net::HttpResponse response = get(path);
        const std::size_t count = readJson(response, [&](const json::value& body) {
            const json::array& page = expectArray(body, response.status);
            for (const json::value& entry : page) {
                if (std::optional<model::Guild> guild = model::parseGuild(entry)) {
                    guilds.push_back(std::move(*guild));
                }
            }
            // Returns the raw entry count, not the parsed count, so guilds the parser drops do not
            // make a full page look short.
            return page.size();
        });
        // A full page whose last id does not lead further ends the list rather than looping.
        const std::optional<std::uint64_t> last =
            count == 0 || guilds.empty() ? std::nullopt : model::snowflakeValue(guilds.back().id);
        // Example: 200 entries ending at id 500 with no after continue with after=500; a page of
        // 150, or a last id not above the current after, returns.
        if (count < static_cast<std::size_t>(GUILD_PAGE) || !last || (after && *last <= *after)) {
            return guilds;
        }
        after = last;
    }
}

model::Guild DiscordApi::guild(std::string_view guildId) const {
    const net::HttpResponse response = get("/guilds/" + pathId(guildId));
    return readJson(response, [&](const json::value& body) {
        return required(model::parseGuild(body), response.status);
    });
}

std::vector<model::Role> DiscordApi::roles(std::string_view guildId) const {
    return listOf<model::Role>(get("/guilds/" + pathId(guildId) + "/roles"), model::parseRole);
}

std::vector<model::Channel> DiscordApi::guildChannels(std::string_view guildId) const {
    return listOf<model::Channel>(get("/guilds/" + pathId(guildId) + "/channels"), model::parseChannel);
}

std::vector<model::Channel> DiscordApi::directChannels() const {
    return listOf<model::Channel>(get("/users/@me/channels"), model::parseChannel);
}

model::Channel DiscordApi::channel(std::string_view channelId) const {
    const net::HttpResponse response = get("/channels/" + pathId(channelId));
    return readJson(response, [&](const json::value& body) {
        return required(model::parseChannel(body), response.status);
    });
}

std::vector<model::Message> DiscordApi::messagePage(std::string_view channelId, std::uint64_t cursor,
                                                    PagingDirection direction, int limit,
                                                    bool keepJson) const {
    const bool after = direction == PagingDirection::After;
    const net::HttpResponse response =
        get("/channels/" + pathId(channelId) + "/messages?limit=" + std::to_string(limit) +
            (after ? "&after=" : "&before=") + std::to_string(cursor));
    std::vector<model::Message> messages = readJson(response, [&](const json::value& body) {
        // Called only for its throw; parseMessages reads the body itself.
        expectArray(body, response.status);
        return model::parseMessages(body, keepJson);
    });
    // Ids become cursors and recorded state: each must be a Discord id. The page must lead past
    // its cursor, or the next request would be the same one.
    std::optional<std::uint64_t> furthest;
    for (const model::Message& message : messages) {
        const std::optional<std::uint64_t> id = model::snowflakeValue(message.id);
        if (!id) {
            malformed(response.status);
        }
        if (!furthest || (after ? *id > *furthest : *id < *furthest)) {
            furthest = id;
        }
    }
    // Example: After with cursor 100 and ids 105 and 103 gives furthest 105 and passes; ids all at
    // or below 100 raise Stalled. An empty page has no furthest and is returned empty.
    if (furthest && (after ? *furthest <= cursor : *furthest >= cursor)) {
        throw DiscordError(DiscordErrorKind::Stalled, response.status);
    }
    return messages;
}

model::Member DiscordApi::member(std::string_view guildId, std::string_view userId) const {
    const net::HttpResponse response = get("/guilds/" + pathId(guildId) + "/members/" + pathId(userId));
    return readJson(response, [&](const json::value& body) {
        return required(model::parseMember(body), response.status);
    });
}

std::vector<model::User> DiscordApi::reactionUsers(std::string_view channelId, std::string_view messageId,
                                                   const model::Emoji& emoji, ReactionType type,
                                                   std::string_view after) const {
    const std::string name = emoji.name.value_or("");
    // A custom emoji is keyed as name:id and a Unicode one by its name alone; percentEncode turns
    // the colon into %3A and encodes non-ASCII bytes.
    const std::string key = emoji.id ? name + ":" + *emoji.id : name;
    std::string path = "/channels/" + pathId(channelId) + "/messages/" + pathId(messageId) + "/reactions/" +
                       percentEncode(key) + "?limit=" + std::to_string(REACTION_USERS_PAGE);
    if (type == ReactionType::Burst) {
        // Normal reactions send no type parameter at all.
        path += "&type=1";
    }
    if (!after.empty()) {
        // `after` is a user id, so an invalid one throws InvalidId before anything is sent.
        path += "&after=" + pathId(after);
    }
    return listOf<model::User>(get(path), model::parseUser);
}

model::Invite DiscordApi::invite(std::string_view code) const {
    // An invite code is free text, so it is percent-encoded rather than checked as an id.
    const net::HttpResponse response = get("/invites/" + percentEncode(code));
    return readJson(response, [&](const json::value& body) {
        return required(model::parseInvite(body), response.status);
    });
}

std::string DiscordApi::gatewayUrl() const {
    const net::HttpResponse response = get("/gateway");
    return readJson(response, [&](const json::value& body) {
        const json::object* object = body.if_object();
        // The answer must be an object whose url member is a string; anything else is Malformed.
        const json::value* url = object != nullptr ? object->if_contains("url") : nullptr;
        return required(
            url != nullptr && url->is_string() ? std::optional(std::string(url->as_string())) : std::nullopt,
            response.status);
    });
}

model::ThreadListing DiscordApi::activeThreads(std::string_view guildId) const {
    return threadListing(get("/guilds/" + pathId(guildId) + "/threads/active"));
}

model::ThreadListing DiscordApi::archivedThreads(std::string_view channelId, ArchivedThreads kind,
                                                 std::string_view before) const {
    std::string path = "/channels/" + pathId(channelId) + "/threads/archived/" +
                       (kind == ArchivedThreads::Public ? "public" : "private") +
                       "?limit=" + std::to_string(ARCHIVED_THREAD_PAGE);
    if (!before.empty()) {
        // `before` is a timestamp, not an id, so it is percent-encoded rather than passed through
        // pathId.
        path += "&before=" + percentEncode(before);
    }
    return threadListing(get(path));
}

model::ThreadListing DiscordApi::searchThreads(std::string_view channelId, bool archived,
                                               std::size_t offset) const {
    const std::string path = "/channels/" + pathId(channelId) +
                             "/threads/search?sort_by=last_message_time&sort_order=desc&archived=" +
                             (archived ? "true" : "false") + "&offset=" + std::to_string(offset);
    // attempt counts 202 answers: the first request plus SEARCH_NOT_READY_RETRIES repeats, so with
    // 3 retries at most four requests go out, three waits apart, before Rejected.
    for (int attempt = 0;; ++attempt) {
        net::HttpResponse response = get(path);
        if (response.status != 202) {
            return threadListing(response);
        }
        if (attempt >= SEARCH_NOT_READY_RETRIES) {
            throw DiscordError(DiscordErrorKind::Rejected, response.status, std::move(response.body));
        }
        // The wait is the body's retry-after, or 1 second when it has none, passed through
        // RateLimiter::boundedWait; a cancellation cuts it short.
        context_->clock.sleepFor(RateLimiter::boundedWait(bodyRetryAfter(response.body).value_or(1.0)),
                                 cancellation_);
        // Checked after the wait, since a cancelled sleep returns early and the loop would
        // otherwise send the search again.
        if (cancellation_ != nullptr && cancellation_->cancelled()) {
            throw OperationCancelled();
        }
    }
}

}  // namespace sw::discord
