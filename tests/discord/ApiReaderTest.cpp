/*
 * Tests the fetch functions against the fake Discord server. It checks how fetchMe builds the
 * account record, which paths each fetcher requests with the token, and how each failed response
 * is turned into a DiscordApiError with its status and message. A server that has stopped gives a
 * TransportError instead.
 */
#include <gtest/gtest.h>

#include "FakeDiscordFixture.h"
#include "engine/discord/ApiReader.h"
#include "engine/discord/DiscordApiError.h"
#include "engine/discord/TransportError.h"

namespace json = boost::json;
using sw::discord::DiscordApiError;
using sw::discord::TransportError;

namespace {

constexpr const char* ME_PATH = "/api/v10/users/@me";

// A scripted reply of the fake server with the given status and body.
sw::fake::ScriptedResponse answer(int status, std::string body) {
    sw::fake::ScriptedResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

}  // namespace

class ApiReader : public sw::discord::testing::FakeDiscordTest {};

// An avatar hash starting with "a_" gives a .gif URL and any other hash a .png one, both at size
// 128; a null avatar gives no URL. A null or missing global_name is absent, and a missing
// discriminator becomes "0".
TEST_F(ApiReader, FetchMeBuildsTheAccountRecord) {
    const std::string cdn = server_.origin();
    struct Case {
        const char* user;
        const char* globalName;  // nullptr: absent
        const char* discriminator;
        std::string avatarUrl;  // empty: absent
    } cases[] = {
        {R"({"id":"10","username":"ann","global_name":"Ann","discriminator":"0","avatar":"a_f00"})", "Ann",
         "0", cdn + "/avatars/10/a_f00.gif?size=128"},
        {R"({"id":"11","username":"bob","global_name":null,"avatar":"b4d"})", nullptr, "0",
         cdn + "/avatars/11/b4d.png?size=128"},
        {R"({"id":"12","username":"cy","discriminator":"1234","avatar":null})", nullptr, "1234", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // The script is set anew for each case, so each fetchMe reads that case's user.
        server_.script(ME_PATH, {answer(200, c.user)});
        const auto account = sw::discord::fetchMe(*context_, USER_TOKEN);
        EXPECT_EQ(account.globalName, c.globalName ? std::optional<std::string>(c.globalName) : std::nullopt);
        EXPECT_EQ(account.discriminator, c.discriminator);
        EXPECT_EQ(account.avatarUrl, c.avatarUrl.empty() ? std::nullopt : std::optional(c.avatarUrl));
    }
}

TEST_F(ApiReader, FetchersReadTheAccountsGuildsChannelsAndDirectMessages) {
    const auto me = sw::discord::fetchMe(*context_, USER_TOKEN);
    EXPECT_FALSE(me.id.empty());
    const json::array guilds = sw::discord::fetchGuilds(*context_, USER_TOKEN);
    ASSERT_EQ(guilds.size(), 1u);
    const std::string guildId(guilds[0].at("id").as_string());
    const json::array channels = sw::discord::fetchGuildChannels(*context_, USER_TOKEN, guildId);
    ASSERT_FALSE(channels.empty());
    const std::string channelId(channels[0].at("id").as_string());
    EXPECT_EQ(sw::discord::fetchChannel(*context_, USER_TOKEN, channelId).at("id").as_string(), channelId);
    EXPECT_NO_THROW(sw::discord::fetchDirectChannels(*context_, USER_TOKEN));

    // Paths are compared in call order, one request per fetcher.
    std::vector<std::string> expected = {ME_PATH, "/api/v10/users/@me/guilds",
                                         "/api/v10/guilds/" + guildId + "/channels",
                                         "/api/v10/channels/" + channelId, "/api/v10/users/@me/channels"};
    EXPECT_EQ(requestedPaths(), expected);
    for (const auto& request : server_.requests()) {
        // The token is sent as the Authorization header exactly as given.
        EXPECT_EQ(headerOf(request, "Authorization"), USER_TOKEN) << request.path;
    }
}

// 401 has its own message. A 400 message quotes the body, other failures give their status, and a
// 200 whose body is not JSON or not a list is reported as malformed data while keeping status 200.
TEST_F(ApiReader, FailuresRaiseWithTheProductsMessage) {
    try {
        sw::discord::fetchGuilds(*context_, "stolen-token");
        FAIL() << "an unknown token was accepted";
    } catch (const DiscordApiError& error) {
        EXPECT_EQ(error.status(), 401);
        EXPECT_STREQ(error.what(), "Token 无效或已过期。");
    }

    struct Case {
        int status;
        const char* body;
        const char* message;
    } cases[] = {
        {400, R"({"message": "Invalid Form Body", "code": 50035})",
         R"(请求失败：{"message": "Invalid Form Body", "code": 50035})"},
        {418, "", "请求失败（418）。"},
        {503, "", "Discord 服务异常（503）。"},
        {200, "<html>captive portal</html>", "Discord 返回的数据格式不正确。"},
        {200, R"({"id": "1"})", "Discord 返回的数据格式不正确。"},  // a list was expected
    };
    for (const auto& c : cases) {
        server_.script("/api/v10/users/@me/guilds", {answer(c.status, c.body)});
        try {
            sw::discord::fetchGuilds(*context_, USER_TOKEN);
            ADD_FAILURE() << c.status << " " << c.body << " was accepted";
        } catch (const DiscordApiError& error) {
            EXPECT_EQ(error.status(), c.status);
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Plain reads never retry and never wait.
    EXPECT_TRUE(clock_.sleeps().empty());

    // With the server stopped the request cannot be made at all, so fetchMe throws TransportError
    // rather than DiscordApiError.
    server_.stop();
    EXPECT_THROW(sw::discord::fetchMe(*context_, USER_TOKEN), TransportError);
}
