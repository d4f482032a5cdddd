/*
 * Tests the fake server's thread listings against one generated world. Covered are the active
 * threads of a guild, a channel's archived public and private threads, the account's joined
 * private threads, and thread search with its paging, sort options, argument checks and not-ready
 * answers. threadWorld builds that world as JSON. The ThreadListing fixture serves a fresh copy to
 * each test, so a change such as marking search not ready stays within one test. The bot token is
 * passed wherever a test needs bot rights or must show a refusal.
 */
#include <gtest/gtest.h>

#include <set>

#include "FakeDiscordClient.h"

namespace json = boost::json;
using sw::fake::World;
using sw::fake::testing::idText;
using sw::fake::testing::Served;

namespace {

// Channel 301 with 20 archived public threads (archived on January 1st to 20th, thread 1000 first),
// 10 active ones and 3 archived private ones (the account joined 3000 and 3002); the bot may not
// list private threads.
World threadWorld() {
    // The parent text channel comes first; threads are appended after it.
    json::array channels{{{"id", "301"}, {"type", 0}, {"name", "general"}}};
    // Adds one thread under 301 whose archive stamp falls on the given January day at 10:00, so a
    // lower day means an earlier archive.
    auto thread = [&](int id, int type, bool archived, int day) {
        char stamp[64];
        // day is at most 25 here, and the formatted stamp fits the 64-byte buffer.
        std::snprintf(stamp, sizeof stamp, "2024-01-%02dT10:00:00.000000+00:00", day);
        json::object object{{"id", std::to_string(id)},
                            {"type", type},
                            {"name", "t" + std::to_string(id)},
                            {"parent_id", "301"},
                            {"last_message_id", std::to_string(5000 + (id * 7) % 33)},
                            {"thread_metadata", {{"archived", archived}, {"archive_timestamp", stamp}}}};
        // Only these two private threads list account 100 as a member, so its joined list is 3000
        // and 3002.
        if (id == 3000 || id == 3002) {
            object["member_ids"] = json::array{"100"};
        }
        channels.push_back(std::move(object));
    };
    for (int i = 0; i < 20; ++i) {
        // Thread 1000+i is archived on day 1+i, so 1019 is the newest archive.
        thread(1000 + i, 11, true, 1 + i);
    }
    for (int i = 0; i < 10; ++i) {
        // All active threads share day 25, later than every archive stamp.
        thread(2000 + i, 11, false, 25);
    }
    for (int i = 0; i < 3; ++i) {
        // Private threads 3000 to 3002 are archived on days 2 to 4.
        thread(3000 + i, 12, true, 2 + i);
    }
    json::object world{
        {"tokens", json::array{{{"token", "user-token"}, {"user_id", "100"}},
                               {{"token", "Bot bot-token"},
                                {"user_id", "900"},
                                {"denied_paths", json::array{"/channels/301/threads/archived/private"}}}}},
        {"users", json::array{{{"id", "100"}, {"username", "alice"}}, {{"id", "900"}, {"username", "bot"}}}},
        {"guilds", json::array{{{"id", "200"}, {"name", "Guild"}, {"channels", channels}}}}};
    return World::fromJson(json::serialize(world));
}

class ThreadListing : public ::testing::Test {
  protected:
    // Each test gets its own world, built and served anew.
    ThreadListing() : served_(threadWorld()) {}
    Served served_;
};

}  // namespace

TEST_F(ThreadListing, ActiveListsTheUnarchivedThreadsOfTheGuild) {
    const auto threads =
        served_.api("/guilds/200/threads/active", 200, "Bot bot-token").at("threads").as_array();
    ASSERT_EQ(threads.size(), 10u);
    for (const auto& thread : threads) {
        EXPECT_EQ(thread.at("thread_metadata").at("archived"), false);
    }
    // Without the bot token the same request gets 403 with code 20002.
    EXPECT_EQ(served_.api("/guilds/200/threads/active", 403),
              json::parse(R"({"message": "Only bots can use this endpoint", "code": 20002})"));
}

TEST_F(ThreadListing, JoinedPrivateThreadsPageByThreadIdNewestFirst) {
    const std::string joined = "/channels/301/users/@me/threads/archived/private";
    // Joined private threads page by thread id rather than archive time: before=3002 leaves only
    // 3000, and before=9999, above every id, returns both, newest first.
    const struct {
        std::string query;
        std::vector<std::string> ids;
        bool hasMore;
    } cases[] = {{"", {"3002", "3000"}, false},
                 {"?limit=2&before=3002", {"3000"}, false},
                 {"?limit=2&before=9999", {"3002", "3000"}, false}};
    for (const auto& c : cases) {
        const auto page = served_.api(joined + c.query);
        std::vector<std::string> ids;
        for (const auto& thread : page.at("threads").as_array()) {
            ids.push_back(idText(thread));
            // member_ids belongs to the world file and must not appear in responses.
            EXPECT_FALSE(thread.as_object().contains("member_ids"));
        }
        EXPECT_EQ(ids, c.ids) << c.query;
        EXPECT_EQ(page.at("has_more"), c.hasMore) << c.query;
    }
    // The bot joined no private thread, so it gets an empty list rather than a refusal.
    EXPECT_TRUE(served_.api(joined, 200, "Bot bot-token").at("threads").as_array().empty());
}

TEST_F(ThreadListing, AbsurdListingQueriesGetInvalidFormBody) {
    // Each query breaks one rule and must get 400 with code 50035 and an errors object naming the
    // field: archived limits of 1 or 101, a date where the joined list wants an id, unknown sort
    // values, a search limit of 26 and archived other than true or false.
    const struct {
        const char* path;
        const char* field;
    } cases[] = {{"/channels/301/threads/archived/public?limit=1", "limit"},
                 {"/channels/301/threads/archived/private?limit=101", "limit"},
                 {"/channels/301/users/@me/threads/archived/private?limit=1", "limit"},
                 {"/channels/301/users/@me/threads/archived/private?before=2024-01-01", "before"},
                 {"/channels/301/threads/search?sort_by=newest", "sort_by"},
                 {"/channels/301/threads/search?sort_order=up", "sort_order"},
                 {"/channels/301/threads/search?limit=26", "limit"},
                 {"/channels/301/threads/search?archived=maybe", "archived"}};
    for (const auto& c : cases) {
        const auto body = served_.api(c.path, 400);
        EXPECT_EQ(body.at("code"), 50035) << c.path;
        EXPECT_TRUE(body.at("errors").as_object().contains(c.field)) << c.path;
    }
}

TEST_F(ThreadListing, ArchivedPagesByArchiveTimeUntilHasMoreEnds) {
    std::string before;
    std::vector<std::size_t> sizes;
    std::vector<std::string> order;
    // Follows pages until has_more turns false, passing the last thread's archive stamp as before
    // for the next page.
    for (bool more = true; more;) {
        const auto path =
            "/channels/301/threads/archived/public?limit=8" + (before.empty() ? "" : "&before=" + before);
        const auto page = served_.api(path, 200, "Bot bot-token");
        const auto& threads = page.at("threads").as_array();
        sizes.push_back(threads.size());
        for (const auto& thread : threads) {
            order.push_back(idText(thread));
        }
        more = page.at("has_more").as_bool();
        // Each thread has its own day, so the next page, which starts before this stamp, repeats
        // no thread; the set check below confirms it.
        before = std::string(threads.back().at("thread_metadata").at("archive_timestamp").as_string());
    }
    // 20 archived public threads at limit 8 give pages of 8, 8 and 4.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 8, 4}));
    ASSERT_EQ(order.size(), 20u);
    // Newest archive first: thread 1019 was archived last.
    EXPECT_EQ(order.front(), "1019");
    EXPECT_EQ(order.back(), "1000");
    // 20 distinct ids show that no thread appeared on two pages.
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 20u);
}

TEST_F(ThreadListing, PrivateArchivedNeedsAccess) {
    // The user may list all 3 private archived threads.
    EXPECT_EQ(served_.api("/channels/301/threads/archived/private").at("threads").as_array().size(), 3u);
    // The world denies the bot this path, which gives 403 with code 50001.
    EXPECT_EQ(served_.api("/channels/301/threads/archived/private", 403, "Bot bot-token").at("code"), 50001);
    EXPECT_EQ(served_.api("/channels/301/threads/archived/public", 200, "Bot bot-token")
                  .at("threads")
                  .as_array()
                  .size(),
              20u);
    // 1000 is a thread rather than a text channel, so listing threads under it gets 400 with code
    // 50024.
    EXPECT_EQ(served_.api("/channels/1000/threads/archived/public", 400).at("code"), 50024);
}

TEST_F(ThreadListing, SearchPagesByOffsetNewestActivityFirst) {
    // Orders by last_message_id, highest first; the inner loop checks that each neighbouring pair
    // does not rise.
    const std::string search = "/channels/301/threads/search?sort_by=last_message_time&sort_order=desc";
    // Totals count every match before paging: 10 active, 23 archived (20 public plus 3 private),
    // 33 overall. A page holds at most 25, so offset 0 of 33 has more, offset 25 shows the last 8,
    // and offset 40 lies past the end and is empty.
    const struct {
        std::string query;
        std::size_t listed;
        bool hasMore;
        std::int64_t total;
    } cases[] = {{"&archived=false&offset=0", 10, false, 10},
                 {"&archived=true&offset=0", 23, false, 23},
                 {"&offset=0", 25, true, 33},
                 {"&offset=25", 8, false, 33},
                 {"&offset=40", 0, false, 33}};
    for (const auto& c : cases) {
        const auto page = served_.api(search + c.query);
        const auto& threads = page.at("threads").as_array();
        EXPECT_EQ(threads.size(), c.listed) << c.query;
        EXPECT_EQ(page.at("has_more"), c.hasMore) << c.query;
        EXPECT_EQ(page.at("total_results"), c.total) << c.query;
        for (std::size_t i = 1; i < threads.size(); ++i) {
            EXPECT_GE(std::stoull(std::string(threads[i - 1].at("last_message_id").as_string())),
                      std::stoull(std::string(threads[i].at("last_message_id").as_string())))
                << c.query;
        }
    }
    // The other accepted sort values still match all 33 threads.
    for (const auto* sortBy : {"archive_time", "relevance", "creation_time"}) {
        EXPECT_EQ(
            served_.api(std::string("/channels/301/threads/search?sort_by=") + sortBy).at("total_results"),
            33)
            << sortBy;
    }
}

TEST_F(ThreadListing, SearchAnswers202UntilTheIndexIsReady) {
    // Channel 301 is to answer 202 twice, each carrying retry_after 1.5, before search works; the
    // loop count and the body check follow these values.
    served_.server().setSearchNotReady({"301", 2, 1.5});
    for (int i = 0; i < 2; ++i) {
        // Uses get rather than api to read the raw status and body of the 202.
        const auto pending = served_.get("/api/v10/channels/301/threads/search");
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->status, 202);
        // Checked in the raw text so the number must appear exactly as 1.5.
        EXPECT_NE(pending->body.find("\"retry_after\":1.5"), std::string::npos) << pending->body;
        EXPECT_EQ(json::parse(pending->body).at("code"), 110000);
    }
    // The third request finds the index ready and sees all 33 threads.
    EXPECT_EQ(served_.api("/channels/301/threads/search").at("total_results"), 33);
}
