#include "engine/discord/ApiReader.h"

#include "engine/discord/DiscordApiError.h"
#include "engine/discord/TransportError.h"

namespace sw::discord {

namespace json = boost::json;

namespace {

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

}  // namespace

json::value apiGet(const ApiContext& context, std::string_view path, const std::string& token) {
    net::HttpRequest request;
    request.url = context.endpoints.apiBase + std::string(path);
    request.headers.push_back({"Authorization", token});
    net::HttpResult result = context.http.perform(request);
    if (!result.ok()) {
        throw TransportError(result.error);
    }
    const net::HttpResponse& response = *result.response;
    if (response.status < 200 || response.status > 299) {
        throw DiscordApiError(describeStatus(response.status, response.body), response.status);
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
    return expectArray(apiGet(context, "/users/@me/guilds", token));
}

json::array fetchGuildChannels(const ApiContext& context, const std::string& token,
                               std::string_view guildId) {
    return expectArray(apiGet(context, "/guilds/" + std::string(guildId) + "/channels", token));
}

json::array fetchDirectChannels(const ApiContext& context, const std::string& token) {
    return expectArray(apiGet(context, "/users/@me/channels", token));
}

json::object fetchChannel(const ApiContext& context, const std::string& token, std::string_view channelId) {
    return expectObject(apiGet(context, "/channels/" + std::string(channelId), token));
}

}  // namespace sw::discord
