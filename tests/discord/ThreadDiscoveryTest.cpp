/*
 * Checks how fetchThreads finds threads and forum posts under parent channels, and how
 * resolveExportChannels pulls them into an export list, against a scripted fake server. The
 * Threads fixture builds a ThreadSearch for a user or bot token, clears the server's request log
 * and then searches, so requested() afterwards holds only that search's paths. User tokens use
 * each channel's thread search, while bots use the guild's active listing plus per-channel archive
 * listings. Scripted empty, repeated and not-ready answers show that discovery ends or waits
 * instead of looping.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CatalogueWorld.h"
#include "engine/discord/ChannelResolution.h"
#include "support/WrittenTexts.h"

using sw::discord::ChannelRecord;
using sw::discord::ExportChannelsRequest;
using sw::discord::fetchThreads;
using sw::discord::ThreadInclusion;
using sw::discord::ThreadSearch;
using sw::discord::TokenKind;
using sw::discord::testing::CatalogueWorldTest;
using sw::discord::testing::id;
using sw::discord::testing::idsOf;
using sw::fake::ScriptedResponse;

namespace {

// Builds a parent of the given Discord channel type in guild Alpha, whose names the threads found
// are expected to carry.
ChannelRecord parent(int n, int type, const std::string& name, const std::string& guildId) {
    ChannelRecord channel;
    channel.id = id(n);
    channel.name = name;
    channel.type = type;
    channel.guildId = guildId;
    channel.guildName = "Alpha";
    return channel;
}

bool has(const std::vector<ChannelRecord>& channels, int n) {
    return std::ranges::any_of(channels, [&](const ChannelRecord& channel) { return channel.id == id(n); });
}

}  // namespace

class Threads : public CatalogueWorldTest {
  protected:
    std::vector<ChannelRecord> find(const std::vector<ChannelRecord>& parents, TokenKind kind, bool archived,
                                    std::string start = "") {
        ThreadSearch search;
        search.token = kind == TokenKind::Bot ? BOT_TOKEN : USER_TOKEN;
        search.tokenKind = kind;
        search.includeArchived = archived;
        search.startSnowflake = std::move(start);
        // Clearing here lets each check on requested() see only this call's requests.
        server_.clearRequests();
        return fetchThreads(context_, parents, search);
    }

    const ChannelRecord general_ = parent(301, 0, "general", id(200));
    const ChannelRecord forum_ = parent(303, 15, "Ideas", id(200));
    // Both user-token requests share this path; the archived flag and the offset are appended to
    // it.
    const std::string search_ =
        "/channels/" + id(301) + "/threads/search?sort_by=last_message_time&sort_order=desc";
};

TEST_F(Threads, UserTokensSearchOncePerKindAndStopAtTheStartBound) {
    const auto active = find({general_}, TokenKind::User, false);
    EXPECT_EQ(idsOf(active), std::vector<std::string>{id(311)});
    EXPECT_EQ(requested(), std::vector<std::string>{search_ + "&archived=false&offset=0"});
    EXPECT_EQ(active[0].parentName, "general");
    EXPECT_EQ(active[0].guildName, "Alpha");
    // The thread carries its parent's channel name and its guild's name, and its own type, 11.
    EXPECT_EQ(active[0].type, 11);

    const auto all = find({general_}, TokenKind::User, true);
    EXPECT_EQ(requested(), (std::vector<std::string>{search_ + "&archived=false&offset=0",
                                                     search_ + "&archived=true&offset=0"}));
    EXPECT_TRUE(has(all, 312));

    // Newest first: the first archived thread whose last message is not after the bound ends it.
    EXPECT_EQ(idsOf(find({general_}, TokenKind::User, true, id(850))), std::vector<std::string>{id(311)});
}

TEST_F(Threads, BotsListActiveAndArchivedEvenWithoutThePrivatePermission) {
    const auto active = find({general_}, TokenKind::Bot, false);
    EXPECT_EQ(idsOf(active), std::vector<std::string>{id(311)});
    EXPECT_EQ(requested(), std::vector<std::string>{"/guilds/" + id(200) + "/threads/active"});

    // The private archive answers 403 for this bot; the rest is still found.
    const auto all = find({general_}, TokenKind::Bot, true);
    // The active listing covers the whole guild, and then each parent's public and private
    // archives are read with limit=100; the 403 drops only the private listing.
    EXPECT_EQ(idsOf(all), (std::vector<std::string>{id(311), id(312)}));
    EXPECT_EQ(requested(),
              (std::vector<std::string>{"/guilds/" + id(200) + "/threads/active",
                                        "/channels/" + id(301) + "/threads/archived/public?limit=100",
                                        "/channels/" + id(301) + "/threads/archived/private?limit=100"}));

    // Direct messages have no thread listings for bots: nothing is asked.
    EXPECT_TRUE(find({parent(400, 1, "bob", "0")}, TokenKind::Bot, true).empty());
    // A type 1 parent with guild id "0" is skipped before any request is made.
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(Threads, ForumPostsAreFoundLikeThreads) {
    // Posts under a parent of type 15 come back as threads for both token kinds.
    EXPECT_EQ(idsOf(find({forum_}, TokenKind::Bot, true)), (std::vector<std::string>{id(314), id(315)}));
    EXPECT_EQ(requested().size(), 2u);  // the active listing and the public archive only
    EXPECT_EQ(idsOf(find({forum_}, TokenKind::User, true)), (std::vector<std::string>{id(314), id(315)}));
}

// A page with has_more true but no threads ends the search after one request. The second archive
// request pages before thread 312's archive_timestamp, percent-encoded. When it returns the same
// thread again, no third request is made, 312 is kept once, and the private archive is read next.
TEST_F(Threads, ListingsThatDoNotAdvanceEnd) {
    server_.script("/api/v10/channels/" + id(301) + "/threads/search",
                   {ScriptedResponse::answer(200, R"({"threads": [], "has_more": true})")});
    EXPECT_TRUE(find({general_}, TokenKind::User, false).empty());
    EXPECT_EQ(requested().size(), 1u);

    const std::string samePage =
        R"({"has_more": true, "threads": [{"id": ")" + id(312) +
        R"(", "type": 11, "thread_metadata": {"archive_timestamp": "2024-02-01T00:00:00+00:00"}}]})";
    server_.script("/api/v10/channels/" + id(301) + "/threads/archived/public",
                   {ScriptedResponse::answer(200, samePage), ScriptedResponse::answer(200, samePage)});
    server_.script("/api/v10/channels/" + id(301) + "/threads/archived/private",
                   {ScriptedResponse::answer(200, R"({"threads": [], "has_more": false})")});
    EXPECT_EQ(idsOf(find({general_}, TokenKind::Bot, true)), (std::vector<std::string>{id(311), id(312)}));
    EXPECT_EQ(requested(),
              (std::vector<std::string>{
                  "/guilds/" + id(200) + "/threads/active",
                  "/channels/" + id(301) + "/threads/archived/public?limit=100",
                  "/channels/" + id(301) +
                      "/threads/archived/public?limit=100&before=2024-02-01T00%3A00%3A00%2B00%3A00",
                  "/channels/" + id(301) + "/threads/archived/private?limit=100",
              }));
}

// Two not-ready answers asking for 2.0 seconds each give two 2000 ms sleeps on the fake clock, and
// the third request is answered.
TEST_F(Threads, SearchIndexNotReadyIsWaitedOut) {
    server_.setSearchNotReady({id(301), 2, 2.0});
    EXPECT_EQ(idsOf(find({general_}, TokenKind::User, false)), std::vector<std::string>{id(311)});
    EXPECT_EQ(clock_.sleeps(), (std::vector<std::int64_t>{2000, 2000}));
    EXPECT_EQ(requested().size(), 3u);
}

// With threads off, a forum named alone resolves to nothing. Two warnings follow: why the forum is
// skipped, then that nothing is left.
TEST_F(Threads, ExportListTakesForumPostsOnlyWithThreadsIncluded) {
    ExportChannelsRequest request;
    request.token = USER_TOKEN;
    request.scope.manualChannelIds = id(303);

    auto without = sw::discord::resolveExportChannels(context_, request);
    EXPECT_TRUE(without.channels.empty());
    // The forum's warning says why nothing is left.
    EXPECT_EQ(writtenTexts(without.warnings),
              (std::vector<std::string>{"论坛频道 Ideas 不能直接导出（其下线程需开启「线程包含模式」）",
                                        "没有可导出的频道。"}));

    // Threads included: forum 303 gives posts 314 and 315, and 301 gives threads 311 and 312. 301
    // stays first, 303 itself is still left out, and nothing warns.
    request.threads = ThreadInclusion::All;
    request.scope.manualChannelIds = id(303) + " " + id(301);
    auto with = sw::discord::resolveExportChannels(context_, request);
    EXPECT_EQ(idsOf(with.channels)[0], id(301));
    for (int post : {314, 315, 311, 312}) {
        EXPECT_TRUE(has(with.channels, post)) << post;
    }
    EXPECT_FALSE(has(with.channels, 303));
    EXPECT_TRUE(with.warnings.empty());
}
