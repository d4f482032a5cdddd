#include "engine/discord/ApiReader.h"

#include "engine/discord/DiscordApiClient.h"
#include "engine/discord/DiscordApiError.h"
#include "engine/discord/RetryAfter.h"
#include "engine/discord/RouteKey.h"
#include "engine/discord/Snowflake.h"
#include "engine/discord/TransportError.h"

namespace sw::discord {

namespace json = boost::json;

namespace {

// An id that is not decimal digits, refused before it reaches a request path.
const std::string INVALID_ID = "ID 格式不正确（应为数字）。";

// The most guilds Discord lists in one answer.
constexpr std::size_t GUILD_PAGE = 200;

// A 2xx answer whose body is not the JSON the endpoint returns.
const std::string UNEXPECTED_BODY = "Discord 返回的数据格式不正确。";

const json::string* stringField(const json::object& object, std::string_view key) {
    const json::value* value = object.if_contains(key);
    return value ? value->if_string() : nullptr;
}

json::array expectArray(json::value value) {
    if (!value.is_array()) {
        throw DiscordApiError(UNEXPECTED_BODY, 200);
    }
    return std::move(value.as_array());
}

json::object expectObject(json::value value) {
    if (!value.is_object()) {
        throw DiscordApiError(UNEXPECTED_BODY, 200);
    }
    return std::move(value.as_object());
}

// Ids reach request paths only as digits; anything else is refused before a request is made.
void requireId(std::string_view id) {
    if (!isDiscordId(id)) {
        throw DiscordApiError(INVALID_ID, 400);
    }
}

}  // namespace

json::value apiGet(const ApiContext& context, std::string_view path, const std::string& token) {
    net::HttpRequest request;
    request.url = context.endpoints.apiBase + std::string(path);
    request.headers.push_back({"Authorization", token});
    net::HttpResult result;
    {
        // One attempt, but in turn with the token's other requests, so it does not meet a 429.
        BucketLimits::Slot slot = context.limits->forToken(token, context.clock)->acquire(routeKey(path));
        result = context.http.perform(request);
        if (result.ok()) {
            slot.record(*result.response);
        }
    }
    if (!result.ok()) {
        throw TransportError(result.error);
    }
    const net::HttpResponse& response = *result.response;
    if (response.status < 200 || response.status > 299) {
        std::optional<double> retryAfter;
        if (response.status == 429) {
            if (const auto header = response.header("retry-after")) {
                retryAfter = DiscordApiClient::parseRetryAfter(*header, context.clock.nowMs());
            }
            if (!retryAfter) {
                retryAfter = bodyRetryAfter(response.body);
            }
        }
        throw DiscordApiError(describeStatus(response.status, response.body), response.status, retryAfter);
    }
    boost::system::error_code error;
    json::value body = json::parse(response.body, error);
    if (error) {
        throw DiscordApiError(UNEXPECTED_BODY, response.status);
    }
    return body;
}

Account fetchMe(const ApiContext& context, const std::string& token) {
    const json::object user = expectObject(apiGet(context, "/users/@me", token));
    const json::string* id = stringField(user, "id");
    const json::string* username = stringField(user, "username");
    if (!id || !username) {
        throw DiscordApiError(UNEXPECTED_BODY, 200);
    }
    Account account;
    account.id = *id;
    account.username = *username;
    if (const json::string* globalName = stringField(user, "global_name")) {
        account.globalName = std::string(*globalName);
    }
    const json::string* discriminator = stringField(user, "discriminator");
    account.discriminator = discriminator && *discriminator != "0" ? std::string(*discriminator) : "0";
    if (const json::string* avatar = stringField(user, "avatar"); avatar && !avatar->empty()) {
        const std::string_view extension = avatar->starts_with("a_") ? "gif" : "png";
        account.avatarUrl = context.endpoints.cdn + "/avatars/" + account.id + "/" + std::string(*avatar) +
                            "." + std::string(extension) + "?size=128";
    }
    return account;
}

json::array fetchGuilds(const ApiContext& context, const std::string& token) {
    // Discord lists at most GUILD_PAGE guilds per request, so an account in more must page by
    // `after` until a page comes back short.
    json::array guilds;
    std::string after;
    for (;;) {
        std::string path = "/users/@me/guilds?limit=" + std::to_string(GUILD_PAGE);
        if (!after.empty()) {
            path += "&after=" + after;
        }
        json::array page = expectArray(apiGet(context, path, token));
        const std::size_t count = page.size();
        std::string last;
        if (!page.empty() && page.back().is_object()) {
            if (const json::string* id = stringField(page.back().as_object(), "id")) {
                last = *id;
            }
        }
        for (json::value& guild : page) {
            guilds.push_back(std::move(guild));
        }
        // A full page whose last id does not lead further ends the list rather than looping.
        const auto lastValue = discordIdValue(last);
        if (count < GUILD_PAGE || !lastValue || (!after.empty() && *lastValue <= *discordIdValue(after))) {
            return guilds;
        }
        after = last;
    }
}

json::array fetchGuildChannels(const ApiContext& context, const std::string& token,
                               std::string_view guildId) {
    requireId(guildId);
    return expectArray(apiGet(context, "/guilds/" + std::string(guildId) + "/channels", token));
}

json::array fetchDirectChannels(const ApiContext& context, const std::string& token) {
    return expectArray(apiGet(context, "/users/@me/channels", token));
}

json::object fetchChannel(const ApiContext& context, const std::string& token, std::string_view channelId) {
    requireId(channelId);
    return expectObject(apiGet(context, "/channels/" + std::string(channelId), token));
}

}  // namespace sw::discord
