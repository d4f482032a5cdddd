/*
 * Each test scripts answers from the fake server for chosen paths, calls connectWithToken once,
 * and then checks the result's `ok` flag, its error text, which fields of `writes` were filled in,
 * the waits the virtual clock recorded and the requests the server received. `writes` fields hold
 * values only for what the connect path actually reached. So the failure tests check what is left
 * unset as closely as what is set, and the success tests check the built guild and channel
 * catalogue entry by entry.
 */
#include <gtest/gtest.h>

#include "CatalogueWorld.h"
#include "engine/discord/Catalogue.h"
#include "support/WrittenTexts.h"

using sw::discord::ChannelRecord;
using sw::discord::connectWithToken;
using sw::discord::TokenKind;
using sw::discord::testing::CatalogueWorldTest;
using sw::discord::testing::id;
using sw::fake::ScriptedResponse;

namespace {

// Linear scan by id. It returns a pointer into `channels`, or nullptr when no entry matches, so
// callers must compare with nullptr before they dereference it.
const ChannelRecord* find(const std::vector<ChannelRecord>& channels, const std::string& channelId) {
    for (const auto& channel : channels) {
        if (channel.id == channelId) {
            return &channel;
        }
    }
    return nullptr;
}

}  // namespace

using Catalogue = CatalogueWorldTest;

TEST_F(Catalogue, FailuresWriteOnlyWhatTheirPathAllows) {
    // A blank token: nothing is asked and nothing written.
    auto blank = connectWithToken(*context_, " \t\u3000 ", TokenKind::User);
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(sw::messages::asWritten(blank.error), "请输入 Token");
    EXPECT_FALSE(blank.writes.token || blank.writes.connected);
    // A newline inside the token is refused before any request is made; the empty request list
    // below covers both this case and the blank one.
    auto broken = connectWithToken(*context_, "user\ntoken", TokenKind::User);
    EXPECT_EQ(sw::messages::asWritten(broken.error), "Token 含有无效字符（如换行），请检查后重新输入。");
    EXPECT_FALSE(broken.writes.token || broken.writes.connected);
    EXPECT_TRUE(server_.requests().empty());

    // A refused token: only `connected` goes false.
    auto refused = connectWithToken(*context_, "wrong", TokenKind::User);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(sw::messages::asWritten(refused.error), "Token 无效或已过期。");
    EXPECT_EQ(refused.writes.connected, false);
    EXPECT_FALSE(refused.writes.token || refused.writes.accountName || refused.writes.guilds);

    // The guild list fails after the account was read: the account fields stay written, the old
    // guilds and channels stay.
    server_.script("/api/v10/users/@me/guilds", {ScriptedResponse::answer(500, "{}")});
    // The padded token is stored as "user-token", so it is trimmed before it is sent and written;
    // the account fields come from global_name "Alice" and discriminator "0" in the world.
    auto guildsFailed = connectWithToken(*context_, "  user-token ", TokenKind::User);
    EXPECT_FALSE(guildsFailed.ok);
    EXPECT_EQ(sw::messages::asWritten(guildsFailed.error), "Discord 服务异常（500）。");
    EXPECT_EQ(guildsFailed.writes.token, "user-token");
    EXPECT_EQ(guildsFailed.writes.tokenType, TokenKind::User);
    EXPECT_EQ(guildsFailed.writes.accountName, "Alice");
    EXPECT_EQ(guildsFailed.writes.accountTag, "0");
    EXPECT_EQ(guildsFailed.writes.connected, false);
    EXPECT_FALSE(guildsFailed.writes.guilds || guildsFailed.writes.channels ||
                 guildsFailed.writes.clearSelection);
}

TEST_F(Catalogue, LoadsGuildsChannelsAndDirectMessages) {
    // Beta refuses its channel list; Gamma is rate limited once and loads after the wait.
    server_.script("/api/v10/guilds/" + id(201) + "/channels", {ScriptedResponse::answer(403, "{}")});
    // Gamma's first answer is a 429 with retry-after 2; the single recorded wait is 3000 ms, and
    // the next attempt gets the world's normal answer.
    server_.script("/api/v10/guilds/" + id(202) + "/channels",
                   {ScriptedResponse::answer(429, R"({"retry_after": 2})", {{"retry-after", "2"}})});

    auto result = connectWithToken(*context_, "user-token", TokenKind::User);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.writes.connected, true);
    EXPECT_TRUE(result.writes.clearSelection);
    EXPECT_EQ(clock_.sleeps(), std::vector<std::int64_t>{3000});

    const auto& guilds = *result.writes.guilds;
    ASSERT_EQ(guilds.size(), 3u);
    // Icon hash "abc" gives a .png URL, hash "a_def" gives a .gif URL, and Gamma's null icon gives
    // no URL at all.
    EXPECT_EQ(guilds[0].iconUrl, server_.origin() + "/icons/" + id(200) + "/abc.png?size=128");
    EXPECT_EQ(guilds[1].iconUrl, server_.origin() + "/icons/" + id(201) + "/a_def.gif?size=128");
    EXPECT_FALSE(guilds[2].iconUrl);

    const auto& channels = *result.writes.channels;
    EXPECT_EQ(find(channels, id(320)), nullptr);  // Beta's channels are missing
    ASSERT_NE(find(channels, id(330)), nullptr);  // Gamma's loaded after the wait
    EXPECT_EQ(find(channels, id(330))->guildName, "Gamma");
    EXPECT_EQ(find(channels, id(301))->parentName, "Text");
    EXPECT_FALSE(find(channels, id(310))->parentName);  // its parent is not in the catalogue
    EXPECT_EQ(find(channels, id(302))->type, 2);        // every type stays in the catalogue

    // 400 takes its single recipient's global_name. 401's recipients are nine (no global_name) and
    // ten (empty global_name), so both fall back to usernames, joined as "ten, nine". 402 has no
    // recipients, so its name is its own id. 403 keeps its explicit name.
    struct Dm {
        int n;
        const char* name;
    } dms[] = {{400, "Bobby"}, {401, "ten, nine"}, {402, nullptr}, {403, "Crew"}};
    for (const auto& dm : dms) {
        const ChannelRecord* channel = find(channels, id(dm.n));
        ASSERT_NE(channel, nullptr) << dm.n;
        EXPECT_EQ(channel->name, dm.name ? dm.name : id(dm.n));
        EXPECT_EQ(channel->guildId, "0");
        EXPECT_EQ(channel->guildName, "Direct Messages");
    }
    // Catalogue order: guilds as listed, their channels as listed, then direct messages.
    EXPECT_EQ(channels.front().id, id(300));
    EXPECT_EQ(channels.back().id, id(403));
}

// Four identical 429 answers with retry-after 1 give three 2000 ms waits. After that only Beta's
// channels are missing; Gamma's still load and the connect still succeeds.
TEST_F(Catalogue, RepeatedRateLimitsDropOnlyThatGuild) {
    std::vector<ScriptedResponse> limited(4, ScriptedResponse::answer(429, "{}", {{"retry-after", "1"}}));
    server_.script("/api/v10/guilds/" + id(201) + "/channels", limited);
    auto result = connectWithToken(*context_, "user-token", TokenKind::User);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(find(*result.writes.channels, id(320)), nullptr);
    EXPECT_NE(find(*result.writes.channels, id(330)), nullptr);
    EXPECT_EQ(clock_.sleeps(), (std::vector<std::int64_t>{2000, 2000, 2000}));
}

TEST_F(Catalogue, MalformedChannelObjectsAreSkipped) {
    // Dropped entries: no id, numeric id, id "../1", type given as a string, and the bare 7. The
    // one kept, 351, has a null name and a non-numeric position, and its name falls back to its
    // id.
    server_.script("/api/v10/guilds/" + id(202) + "/channels",
                   {ScriptedResponse::answer(200, R"([{"type": 0, "name": "no id"}, {"id": 5, "type": 0},
                        {"id": "../1", "type": 0}, {"id": ")" +
                                                      id(350) + R"(", "type": "0"},
                        {"id": ")" + id(351) + R"(", "type": 0, "name": null, "position": "x"}, 7])")});
    auto result = connectWithToken(*context_, "user-token", TokenKind::User);
    ASSERT_TRUE(result.ok);
    std::vector<std::string> gamma;
    for (const auto& channel : *result.writes.channels) {
        if (channel.guildId == id(202)) {
            gamma.push_back(channel.id + " " + channel.name);
        }
    }
    EXPECT_EQ(gamma, std::vector<std::string>{id(351) + " " + id(351)});
}

// A world of 201 guilds with ids 1001 to 1201 and no channels, reachable only with the bot token.
class ManyGuilds : public CatalogueWorldTest {
  protected:
    static std::string world() {
        std::string guilds;
        for (int n = 1; n <= 201; ++n) {
            guilds += std::string(n > 1 ? "," : "") + R"({"id": ")" + std::to_string(1000 + n) +
                      R"(", "name": "g)" + std::to_string(n) + R"(", "channels": []})";
        }
        return R"({"tokens": [{"token": "Bot bot-token", "user_id": "900"}],
                   "users": [{"id": "900", "username": "helper", "bot": true}], "guilds": [)" +
               guilds + "]}";
    }
    ManyGuilds() : CatalogueWorldTest(sw::fake::World::fromJson(world())) {}
};

// The first page of 200 ends at guild 1200, which becomes the `after` cursor; the second page
// holds one guild, and that short page ends the paging. Total requests are 1 account + 2 guild
// pages + 201 channel lists + 1 direct-message list = 205.
TEST_F(ManyGuilds, GuildListIsPagedUntilAShortPage) {
    auto result = connectWithToken(*context_, BOT_TOKEN, TokenKind::Bot);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.writes.guilds->size(), 201u);
    const auto paths = requested();
    EXPECT_EQ(paths[1], "/users/@me/guilds?limit=200");
    EXPECT_EQ(paths[2], "/users/@me/guilds?limit=200&after=1200");
    EXPECT_EQ(paths.size(), 1u + 2u + 201u + 1u);
}
