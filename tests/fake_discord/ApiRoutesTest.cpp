/*
 * Checks the fake server's REST routes against the small world fixture. It covers the account, its
 * guilds, channels, roles, member, direct message channels and invites, and the exact error bodies
 * for unknown or hidden objects. It also covers which Authorization strings are accepted and how
 * reaction and poll voter lists are filtered and paged by id. Further tests cover CDN files, the
 * request log, newer object shapes and refusing a busy port. Every test starts its own server
 * through Served, whose api helper prefixes /api/v10, checks the status and parses the JSON body.
 */
#include <gtest/gtest.h>

#include <set>

#include "FakeDiscordClient.h"
#include "SmallWorld.h"

namespace json = boost::json;
using sw::fake::World;
using sw::fake::testing::idText;
using sw::fake::testing::Served;

namespace {

// Each test gets a freshly started server on the small world, so the request log and any state a
// request changes start empty in every test.
class ApiRoutes : public ::testing::Test {
  protected:
    ApiRoutes() : served_(World::fromJson(SMALL_WORLD)) {}

    // Collects the "id" strings in array order; boost::json throws if the value is not an array or
    // an element has no string id.
    std::vector<std::string> ids(const json::value& list) {
        std::vector<std::string> result;
        for (const auto& item : list.as_array()) {
            result.push_back(idText(item));
        }
        return result;
    }

    Served served_;
};

}  // namespace

TEST_F(ApiRoutes, AnswersTheAccountItsGuildsAndChannels) {
    // The default token "user-token" resolves to user 100, so "@me" is that account.
    EXPECT_EQ(idText(served_.api("/users/@me")), "100");
    const auto guilds = served_.api("/users/@me/guilds");
    EXPECT_EQ(ids(guilds), std::vector<std::string>{"200"});
    // The world makes the account the owner of guild 200, so the guild list marks it as owned.
    EXPECT_EQ(guilds.at(0).at("owner"), true);
    // Threads are not part of the guild's channel list.
    EXPECT_EQ(ids(served_.api("/guilds/200/channels")), (std::vector<std::string>{"300", "301", "302"}));
    EXPECT_EQ(served_.api("/channels/301").at("guild_id"), "200");
    // Thread 303 is absent from the guild list above, yet it can still be fetched by id and names
    // channel 301 as its parent.
    EXPECT_EQ(served_.api("/channels/303").at("parent_id"), "301");
    // The first role carries the guild's own id, 200, as Discord's everyone-role does; the roles
    // route lists the same two roles.
    EXPECT_EQ(ids(served_.api("/guilds/200").at("roles")), (std::vector<std::string>{"200", "201"}));
    EXPECT_EQ(served_.api("/guilds/200/roles").as_array().size(), 2u);
    EXPECT_EQ(served_.api("/guilds/200/members/100").at("nick"), "Ally");
    // The user token sees direct message channel 400; BotsSeeNoDirectMessages shows that a bot
    // token does not.
    EXPECT_EQ(ids(served_.api("/users/@me/channels")), std::vector<std::string>{"400"});
    EXPECT_EQ(served_.api("/invites/abc").at("guild").at("name"), "Guild");
}

TEST_F(ApiRoutes, UnknownObjectsGiveDiscordsErrors) {
    // Each case fixes the status and the whole body, so any field beyond "message" and "code"
    // fails the comparison.
    const struct {
        const char* path;
        int status;
        const char* message;
        int code;
    } cases[] = {{"/channels/999", 404, "Unknown Channel", 10003},
                 {"/channels/999/messages", 404, "Unknown Channel", 10003},
                 {"/guilds/999/roles", 404, "Unknown Guild", 10004},
                 {"/guilds/200/members/999", 404, "Unknown Member", 10007},
                 {"/channels/301/messages/999/reactions/x", 404, "Unknown Message", 10008},
                 {"/invites/nope", 404, "Unknown Invite", 10006},
                 {"/no/such/route", 404, "404: Not Found", 0},
                 {"/channels/302", 403, "Missing Access", 50001},
                 {"/channels/302/messages", 403, "Missing Access", 50001}};
    // The checks are ordered: the reactions case reaches a real channel 301 but an unknown
    // message, and it answers Unknown Message before the emoji "x" is looked at; channel 302
    // exists but answers 403 to this account, for the channel and for its messages.
    for (const auto& c : cases) {
        // A status mismatch is recorded as a failure inside api, but the body is still parsed and
        // compared, so one run reports both.
        const auto body = served_.api(c.path, c.status);
        EXPECT_EQ(body, (json::object{{"message", c.message}, {"code", c.code}})) << c.path;
    }
}

// Tokens are compared whole: a token without its "Bot " prefix or with a changed letter case is
// refused, and the empty token sends no Authorization header at all, because get skips it.
TEST_F(ApiRoutes, OnlyTheExactTokenIsAccepted) {
    const struct {
        const char* token;
        int status;
    } cases[] = {{"", 401}, {"bogus", 401}, {"bot-token", 401}, {"User-token", 401}, {"Bot bot-token", 200}};
    for (const auto& c : cases) {
        const auto result = served_.get("/api/v10/users/@me", c.token);
        // ASSERT stops here if the server gave no HTTP answer, since result would then have
        // nothing to dereference.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << '"' << c.token << '"';
        if (c.status == 401) {
            EXPECT_EQ(json::parse(result->body),
                      json::parse(R"({"message": "401: Unauthorized", "code": 0})"));
        }
    }
}

// The same channel 400 that the user token lists is both missing from the bot's list and refused
// with code 50001.
TEST_F(ApiRoutes, BotsSeeNoDirectMessages) {
    EXPECT_TRUE(served_.api("/users/@me/channels", 200, "Bot bot-token").as_array().empty());
    EXPECT_EQ(served_.api("/channels/400", 403, "Bot bot-token").at("code"), 50001);
}

// The list is newest first, so listed[1] is message 500, the one with the reactions.
TEST_F(ApiRoutes, ReactionUsersPageInIdOrderAndStayOutOfMessages) {
    const auto listed = served_.api("/channels/301/messages").as_array();
    ASSERT_EQ(ids(listed), (std::vector<std::string>{"501", "500"}));
    // The listed reaction gives only its count of 3; the world's list of who reacted is not sent
    // inside messages.
    const auto& reaction = listed[1].at("reactions").at(0).as_object();
    EXPECT_EQ(reaction.at("count"), 3);
    EXPECT_FALSE(reaction.contains("users"));
    // The author's id from the world is expanded into a user object with its username.
    EXPECT_EQ(listed[1].at("author").at("username"), "bob");

    // The emoji is sent percent-encoded as a path segment, which the route has to decode before it
    // looks the emoji up.
    const std::string thumbs = "/channels/301/messages/500/reactions/%F0%9F%91%8D";
    // With no query, all three reactors come back in ascending id order; limit=2 keeps the first
    // two, and after=100 drops ids up to and including 100.
    EXPECT_EQ(ids(served_.api(thumbs)), (std::vector<std::string>{"100", "101", "102"}));
    EXPECT_EQ(ids(served_.api(thumbs + "?limit=2")), (std::vector<std::string>{"100", "101"}));
    EXPECT_EQ(ids(served_.api(thumbs + "?after=100")), (std::vector<std::string>{"101", "102"}));
    // The custom emoji, given as its name and id, has one reactor, 101.
    EXPECT_EQ(ids(served_.api("/channels/301/messages/500/reactions/blob%3A42")),
              std::vector<std::string>{"101"});
}

TEST_F(ApiRoutes, ReactionsFollowTheWorldAndRefuseUnknownEmoji) {
    // "me" is worked out for the token that asks: user 100 is among the first reaction's users,
    // while the bot token below sees false.
    const auto reactions = served_.api("/channels/301/messages/500").at("reactions");
    EXPECT_EQ(reactions.at(0).at("me"), true);
    EXPECT_EQ(reactions.at(0).at("count_details"), json::parse(R"({"burst": 0, "normal": 3})"));
    EXPECT_EQ(reactions.at(1).at("count"), 3);
    // The second reaction's count of 3 is the sum of 2 burst and 1 normal reactions; its burst
    // users stay hidden.
    EXPECT_EQ(reactions.at(1).at("count_details"), json::parse(R"({"burst": 2, "normal": 1})"));
    EXPECT_EQ(reactions.at(1).at("me"), false);
    EXPECT_EQ(reactions.at(1).at("me_burst"), false);
    EXPECT_FALSE(reactions.at(1).as_object().contains("burst_users"));
    // Only the fields of Discord's reaction object.
    for (const auto& [key, value] : reactions.at(1).as_object()) {
        // Every key must be in the allowed set; an extra key fails and is printed.
        EXPECT_TRUE(
            (std::set<std::string_view>{"emoji", "count", "count_details", "burst_colors", "me", "me_burst"}
                 .contains(key)))
            << key;
    }
    EXPECT_EQ(served_.api("/channels/301/messages/500", 200, "Bot bot-token").at("reactions").at(0).at("me"),
              false);

    const std::string reactionsOf500 = "/channels/301/messages/500/reactions/";
    // type=1 lists burst reactors (101 and 102) and type=0 normal ones (101); the standard emoji
    // has no burst reactors. An unused standard emoji still answers 200 with an empty list, while
    // a custom emoji is refused unless both its name and id match the world.
    const struct {
        std::string emoji;
        int status;
        std::vector<std::string> ids;
    } cases[] = {{"blob%3A42?type=1", 200, {"101", "102"}},
                 {"blob%3A42?type=0", 200, {"101"}},
                 {"%F0%9F%91%8D?type=1", 200, {}},
                 {"%F0%9F%98%80", 200, {}},  // a standard emoji nobody used
                 {"blob", 400, {}},          // a custom emoji by its bare name
                 {"blob%3A43", 400, {}},
                 {"nope", 400, {}}};
    for (const auto& c : cases) {
        const auto answer = served_.api(reactionsOf500 + c.emoji, c.status);
        if (c.status == 200) {
            EXPECT_EQ(ids(answer), c.ids) << c.emoji;
        } else {
            EXPECT_EQ(answer, json::parse(R"({"message": "Unknown Emoji", "code": 10014})")) << c.emoji;
        }
    }
    // A type outside 0 and 1 is rejected as an invalid form body, not as an unknown emoji.
    EXPECT_EQ(served_.api(reactionsOf500 + "blob%3A42?type=2", 400).at("code"), 50035);
}

// CDN paths sit outside /api/v10 and are fetched here with no token at all.
TEST_F(ApiRoutes, ServesCdnFilesAndLogsEveryRequest) {
    const auto png = served_.get("/avatars/100/hash.png?size=128", "");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    // The length is given explicitly so the comparison covers all eight bytes of the standard PNG
    // signature.
    EXPECT_EQ(png->body, std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(served_.get("/stickers/7.json", "")->body, R"({"v":1})");
    // A CDN path with no file in the world answers 404.
    EXPECT_EQ(served_.get("/emojis/1.png", "")->status, 404);

    // The log is cleared first, so the next request is the only entry.
    served_.server().clearRequests();
    served_.api("/channels/301/messages?limit=2&after=0");
    const auto log = served_.server().requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    // The log keeps the full path with its /api/v10 prefix and the query string apart from it.
    EXPECT_EQ(log[0].path, "/api/v10/channels/301/messages");
    EXPECT_EQ(log[0].query, "limit=2&after=0");
    const auto auth = std::find_if(log[0].headers.begin(), log[0].headers.end(),
                                   [](const auto& header) { return header.first == "Authorization"; });
    ASSERT_NE(auth, log[0].headers.end());
    // The Authorization header is logged exactly as the client sent it.
    EXPECT_EQ(auth->second, "user-token");
}

// What newer Discord objects need: poll voters, posts-only channels, one expired attachment, a
// thread without an archive time.
TEST(FakeDiscordNewerShapes, PollVotersPostChannelsExpiredAttachmentsAndOpenThreads) {
    // The attachment URLs start with "{origin}"; pathOf below strips the server's origin from the
    // URLs it serves, so the server puts its own origin there. Channels 304 and 305 are the
    // posts-only channel types.
    Served served(World::fromJson(R"({
      "tokens": [{"token": "user-token", "user_id": "100"}],
      "users": [{"id": "100", "username": "alice"}, {"id": "101", "username": "bob"},
                {"id": "102", "username": "carol"}],
      "guilds": [{"id": "200", "name": "Guild", "channels": [
        {"id": "301", "type": 0, "name": "general"},
        {"id": "304", "type": 15, "name": "forum"},
        {"id": "305", "type": 16, "name": "gallery"},
        {"id": "306", "type": 11, "name": "open", "parent_id": "301",
         "thread_metadata": {"archived": false, "archive_timestamp": null}}]}],
      "messages": {"301": [
        {"id": "500", "author": "100", "content": "",
         "poll": {"question": {"text": "Tea?"}, "answers": [
           {"answer_id": 1, "poll_media": {"text": "Yes"}, "voters": ["102", "100", "101"]},
           {"answer_id": 2, "poll_media": {"text": "No"}}]},
         "attachments": [
           {"id": "1", "filename": "a.png", "url": "{origin}/attachments/301/1/a.png"},
           {"id": "2", "filename": "b.png", "url": "{origin}/attachments/301/2/b.png", "expired": true}]}]},
      "cdn": [{"path": "/attachments/301/1/a.png", "text": "A"}, {"path": "/attachments/301/2/b.png", "text": "B"}]
    })"));
    const auto message = served.api("/channels/301/messages/500");
    // Voter lists stay in the world; the message's poll answers do not carry them.
    EXPECT_FALSE(message.at("poll").at("answers").at(0).as_object().contains("voters"));
    const std::string voters = "/channels/301/polls/500/answers/1";
    const auto idsOf = [](const json::value& answer) {
        std::vector<std::string> ids;
        for (const auto& user : answer.at("users").as_array()) {
            ids.push_back(idText(user));
        }
        return ids;
    };
    // The world lists the voters as 102, 100, 101; the route returns them sorted by id.
    EXPECT_EQ(idsOf(served.api(voters)), (std::vector<std::string>{"100", "101", "102"}));
    // after=100 skips 100, and limit=1 keeps only the next voter, 101.
    EXPECT_EQ(idsOf(served.api(voters + "?limit=1&after=100")), std::vector<std::string>{"101"});
    // An answer with no voters in the world gives an empty "users" list, not an error.
    EXPECT_TRUE(idsOf(served.api("/channels/301/polls/500/answers/2")).empty());
    // An answer id the poll does not have falls through to the generic 404 with code 0.
    EXPECT_EQ(served.api("/channels/301/polls/500/answers/3", 404).at("code"), 0);
    // A limit of 101 is over this route's maximum and is rejected with the invalid form body code.
    EXPECT_EQ(served.api(voters + "?limit=101", 400).at("code"), 50035);

    // The posts-only channels refuse message listing with 50024 whether or not a query is given.
    for (const char* posts : {"/channels/304/messages", "/channels/305/messages?limit=1"}) {
        EXPECT_EQ(served.api(posts, 400),
                  json::parse(R"({"message": "Cannot execute action on this channel type", "code": 50024})"))
            << posts;
    }

    const auto& attachments = message.at("attachments").as_array();
    ASSERT_EQ(attachments.size(), 2u);
    // "expired" only marks the attachment in the world and is not sent to clients.
    EXPECT_FALSE(attachments[1].as_object().contains("expired"));
    // Cuts the server's origin off the front of the URL, leaving the CDN path to request.
    const auto pathOf = [&](const json::value& attachment) {
        return std::string(attachment.at("url").as_string()).substr(served.server().origin().size());
    };
    EXPECT_EQ(served.get(pathOf(attachments[0]), "")->status, 200);
    // The expired attachment's file answers 404 although the world's cdn list has it.
    EXPECT_EQ(served.get(pathOf(attachments[1]), "")->status, 404);

    // A null archive timestamp is passed on as null rather than dropped.
    EXPECT_TRUE(served.api("/channels/306").at("thread_metadata").at("archive_timestamp").is_null());
}

// Starting a second server on the port the first one holds throws std::runtime_error, and the
// first one keeps answering.
TEST(FakeDiscordServer, RefusesAPortAlreadyInUse) {
    Served first(World::fromJson(SMALL_WORLD));
    sw::fake::FakeDiscord second(World::fromJson(SMALL_WORLD));
    EXPECT_THROW(second.start(first.server().port()), std::runtime_error);
    EXPECT_EQ(first.api("/users/@me").at("id"), "100");
}
