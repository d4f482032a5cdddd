/*
 * This runs DiscordApi against the fake server on a synthetic world with one guild and 150
 * messages in a text channel. The tests cover the endpoint and token used for each read, how each
 * kind of bad answer becomes one DiscordError kind with its status and user text, message paging
 * in both directions, the stall check on cursors, id validation before any request, and the
 * answer-size limit applied after decoding. once() builds a one-attempt API, and errorKindOf
 * reduces a call to the kind it threw, or to none.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <limits>

#include "FakeDiscordFixture.h"
#include "engine/discord/DiscordApi.h"
#include "support/Gzip.h"

using sw::discord::DiscordApi;
using sw::discord::DiscordError;
using sw::discord::DiscordErrorKind;
using sw::discord::PagingDirection;
using sw::fake::ScriptedResponse;

namespace {

constexpr const char* ME_PATH = "/api/v10/users/@me";
// The largest 64-bit id, used as a `before` cursor to start from the newest message.
constexpr std::uint64_t NEWEST = std::numeric_limits<std::uint64_t>::max();

// The ids of a page of messages, in the order Discord listed them.
std::vector<std::string> idsOf(const std::vector<sw::model::Message>& page) {
    std::vector<std::string> ids;
    for (const auto& message : page) {
        ids.push_back(message.id);
    }
    return ids;
}

}  // namespace

class DiscordApiTest : public sw::discord::testing::FakeDiscordTest {
  protected:
    DiscordApiTest() : FakeDiscordTest(sw::fake::World::synthetic(150)) {}

    DiscordApi once() const { return DiscordApi::once(*context_, USER_TOKEN); }

    // The first type-0 channel of the first guild. It makes requests of its own, so tests that
    // then check the request list clear it first.
    std::string channelId() {
        const std::string guildId = once().guilds().at(0).id;
        for (const auto& channel : once().guildChannels(guildId)) {
            if (channel.type == 0) {
                return channel.id;
            }
        }
        return {};
    }

    // "path?query" of every request the server saw, in order.
    std::vector<std::string> requestedTargets() const {
        std::vector<std::string> targets;
        for (const auto& request : server_.requests()) {
            targets.push_back(request.query.empty() ? request.path : request.path + "?" + request.query);
        }
        return targets;
    }
};

TEST_F(DiscordApiTest, AccountIsReadIntoTheProgramsRecord) {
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
        server_.script(ME_PATH, {ScriptedResponse::answer(200, c.user)});
        const auto account = once().account();
        EXPECT_EQ(account.globalName, c.globalName ? std::optional<std::string>(c.globalName) : std::nullopt);
        EXPECT_EQ(account.discriminator, c.discriminator);
        EXPECT_EQ(account.avatarUrl, c.avatarUrl.empty() ? std::nullopt : std::optional(c.avatarUrl));
    }
}

TEST_F(DiscordApiTest, ReadsGoToTheirEndpointsWithTheToken) {
    const DiscordApi api = once();
    EXPECT_FALSE(api.account().id.empty());
    const auto guilds = api.guilds();
    ASSERT_EQ(guilds.size(), 1u);
    const std::string guildId = guilds[0].id;
    EXPECT_EQ(api.guild(guildId).id, guildId);
    api.roles(guildId);
    const auto channels = api.guildChannels(guildId);
    ASSERT_FALSE(channels.empty());
    const std::string channelId = channels[0].id;
    EXPECT_EQ(api.channel(channelId).id, channelId);
    api.directChannels();

    const std::vector<std::string> expected = {ME_PATH,
                                               "/api/v10/users/@me/guilds?limit=200",
                                               "/api/v10/guilds/" + guildId,
                                               "/api/v10/guilds/" + guildId + "/roles",
                                               "/api/v10/guilds/" + guildId + "/channels",
                                               "/api/v10/channels/" + channelId,
                                               "/api/v10/users/@me/channels"};
    // Each read makes exactly one request, in call order, and each request carries the bare user
    // token in Authorization.
    EXPECT_EQ(requestedTargets(), expected);
    for (const auto& request : server_.requests()) {
        EXPECT_EQ(headerOf(request, "Authorization"), USER_TOKEN) << request.path;
    }
}

TEST_F(DiscordApiTest, AnswersBecomeOneErrorKindWithTheStatus) {
    struct Case {
        int status;
        const char* body;
        DiscordErrorKind kind;
        const char* message;
    } cases[] = {
        {401, R"({"message": "401: Unauthorized", "code": 0})", DiscordErrorKind::Unauthorized,
         "Token 无效或已过期。"},
        {403, "{}", DiscordErrorKind::Forbidden, "没有访问该资源的权限。"},
        {404, "{}", DiscordErrorKind::NotFound, "找不到对应的资源。"},
        {429, R"({"retry_after": 2.5})", DiscordErrorKind::RateLimited, "请求过于频繁，已被限流。"},
        {503, "", DiscordErrorKind::Server, "Discord 服务异常（503）。"},
        {400, R"({"message": "Invalid Form Body", "code": 50035})", DiscordErrorKind::Rejected,
         R"(请求失败：{"message": "Invalid Form Body", "code": 50035})"},
        {418, "", DiscordErrorKind::Rejected, "请求失败（418）。"},
        {200, "<html>captive portal</html>", DiscordErrorKind::Malformed, "Discord 返回的数据格式不正确。"},
        {200, R"({"id": "1"})", DiscordErrorKind::Malformed, "Discord 返回的数据格式不正确。"},  // not a list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server_.script("/api/v10/users/@me/guilds", {ScriptedResponse::answer(c.status, c.body)});
        try {
            once().guilds();
            ADD_FAILURE() << "the answer was accepted";
        } catch (const DiscordError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.status(), c.status);
            EXPECT_STREQ(error.what(), c.message);
            // retryAfter is read from the 429 body's retry_after (2.5 here) and is absent for
            // every other status.
            EXPECT_EQ(error.retryAfter(), c.status == 429 ? std::optional(2.5) : std::nullopt);
        }
    }
    // One-attempt reads never retry and never wait.
    EXPECT_EQ(server_.requests().size(), std::size(cases));
    EXPECT_TRUE(clock_.sleeps().empty());

    // Without an answer the screens say what happened in the user's words, not the HTTP client's.
    {
        // A server that takes the connection and never answers: the read gives up after its wait.
        const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
        ASSERT_EQ(::listen(silent, 4), 0);
        ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
        sw::discord::ApiContext patient = *context_;
        patient.endpoints =
            sw::discord::Endpoints::forOrigin("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
        patient.oneAttemptWait = std::chrono::milliseconds(200);
        try {
            DiscordApi::once(patient, USER_TOKEN).account();
            ADD_FAILURE() << "a silent server was taken for an answer";
        } catch (const DiscordError& error) {
            EXPECT_EQ(error.kind(), DiscordErrorKind::Transport);
            EXPECT_EQ(error.message().id, "rest.timedOut");
        }
        ::close(silent);
    }
    // With the server stopped, the connection itself fails, and this is reported with a different
    // message id from the timeout.
    server_.stop();
    try {
        once().account();
        ADD_FAILURE() << "a stopped server was taken for an answer";
    } catch (const DiscordError& error) {
        EXPECT_EQ(error.kind(), DiscordErrorKind::Transport);
        EXPECT_EQ(error.message().id, "rest.notConnected");
    }
}

TEST_F(DiscordApiTest, MessagePagesReadBothWaysUpToTheEnds) {
    const std::string channel = channelId();
    server_.clearRequests();
    const DiscordApi api(context_, USER_TOKEN, sw::discord::RateLimitPreference::Optimal,
                         sw::discord::TokenKind::User);

    // Pages list their newest message first. Reading after 0 gives the oldest 100, and the newest
    // of those becomes the next cursor, which gives the remaining 50 and then an empty page.
    // Reading before NEWEST and then before each page's oldest message gives 100 and 50, then
    // nothing, meeting the same ends.
    const auto oldest = api.messagePage(channel, 0, PagingDirection::After);
    ASSERT_EQ(oldest.size(), 100u);
    const auto rest = api.messagePage(channel, std::stoull(oldest.front().id), PagingDirection::After);
    ASSERT_EQ(rest.size(), 50u);
    EXPECT_TRUE(api.messagePage(channel, std::stoull(rest.front().id), PagingDirection::After).empty());

    const auto newest = api.messagePage(channel, NEWEST, PagingDirection::Before);
    EXPECT_EQ(idsOf(newest).front(), rest.front().id);
    const auto older = api.messagePage(channel, std::stoull(newest.back().id), PagingDirection::Before);
    ASSERT_EQ(older.size(), 50u);
    EXPECT_EQ(older.back().id, oldest.back().id);
    EXPECT_TRUE(api.messagePage(channel, std::stoull(older.back().id), PagingDirection::Before).empty());

    const std::string messages = "/api/v10/channels/" + channel + "/messages?limit=100";
    const std::vector<std::string> expected = {
        messages + "&after=0",
        messages + "&after=" + oldest.front().id,
        messages + "&after=" + rest.front().id,
        messages + "&before=" + std::to_string(NEWEST),
        messages + "&before=" + newest.back().id,
        messages + "&before=" + older.back().id,
    };
    EXPECT_EQ(requestedTargets(), expected);
}

TEST_F(DiscordApiTest, APageThatDoesNotMovePastItsCursorIsStalled) {
    const std::string path = "/api/v10/channels/5/messages";
    struct Case {
        const char* page;
        std::uint64_t cursor;
        PagingDirection direction;
        std::optional<DiscordErrorKind> kind;
    } cases[] = {
        {R"([{"id": "500"}])", 500, PagingDirection::After, DiscordErrorKind::Stalled},
        {R"([{"id": "499"}, {"id": "400"}])", 500, PagingDirection::After, DiscordErrorKind::Stalled},
        {R"([{"id": "500"}])", 500, PagingDirection::Before, DiscordErrorKind::Stalled},
        {R"([{"id": "700"}, {"id": "600"}])", 500, PagingDirection::Before, DiscordErrorKind::Stalled},
        {R"([{"id": "501"}, {"id": "500"}])", 500, PagingDirection::After, std::nullopt},
        {R"([{"id": "500"}, {"id": "499"}])", 500, PagingDirection::Before, std::nullopt},
        {"[]", 500, PagingDirection::After, std::nullopt},
        // An id that is not a Discord id must never become a cursor or a recorded state.
        {R"([{"id": "12&limit=1#"}])", 5, PagingDirection::After, DiscordErrorKind::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        server_.script(path, {ScriptedResponse::answer(200, c.page)});
        EXPECT_EQ(errorKindOf([&] { once().messagePage("5", c.cursor, c.direction); }), c.kind);
    }
}

TEST_F(DiscordApiTest, IdsThatAreNotDiscordIdsAreRefusedBeforeAnyRequest) {
    const DiscordApi api = once();
    // Cases refused: letters, an empty id, query and path injection, a negative number, and 21
    // digits, which is beyond 18446744073709551615. None of them may reach the server.
    const std::function<void()> reads[] = {
        [&] { api.channel("abc"); },
        [&] { api.guild(""); },
        [&] { api.messagePage("12&limit=1#", 0, PagingDirection::After); },
        [&] { api.member("1", "2/../../users/@me"); },
        [&] { api.reactionUsers("1", "-3", {}); },
        [&] { api.guildChannels("123456789012345678901"); },  // beyond 64 bits
    };
    for (const auto& read : reads) {
        EXPECT_EQ(errorKindOf(read), DiscordErrorKind::InvalidId);
    }
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(DiscordApiTest, AnswersBeyondTheLimitAreRefusedDecodedOrNot) {
    auto context = std::make_shared<sw::discord::ApiContext>(*context_);
    // 64 << 10 is 65536 bytes, while `large` is 102400 spaces plus two brackets, so it is over the
    // limit whether it arrives plain or gzipped.
    context->maxAnswerBytes = 64 << 10;
    const DiscordApi api = DiscordApi::once(*context, USER_TOKEN);
    const std::string large = "[" + std::string(100 << 10, ' ') + "]";
    const std::string small = R"([{"id": "7"}])";
    // Checks that the gzipped body is small on the wire, so a TooLarge result can only come from
    // the decoded size.
    ASSERT_LT(sw::testing::gzip(large).size(), 2048u);
    const auto gzipped = [](const std::string& body) {
        return ScriptedResponse::answer(200, sw::testing::gzip(body), {{"Content-Encoding", "gzip"}});
    };
    struct Case {
        const char* name;
        ScriptedResponse answer;
        std::optional<DiscordErrorKind> kind;
    } cases[] = {
        {"plain", ScriptedResponse::answer(200, large), DiscordErrorKind::TooLarge},
        // A few hundred bytes on the wire that decode to more than the limit.
        {"gzip bomb", gzipped(large), DiscordErrorKind::TooLarge},
        {"small gzip", gzipped(small), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.script("/api/v10/channels/5/messages", {c.answer});
        EXPECT_EQ(errorKindOf([&] { api.messagePage("5", 0, PagingDirection::After); }), c.kind);
    }
}
