#include <gtest/gtest.h>

#include <set>

#include "FakeDiscordClient.h"

namespace json = boost::json;
using sw::fake::World;
using sw::fake::testing::idText;
using sw::fake::testing::Served;

namespace {

// Channel 301 with 20 archived public threads (archived on January 1st to 20th, thread 1000 first),
// 10 active ones and 3 archived private ones; the bot may not list private threads.
World threadWorld() {
    json::array channels{{{"id", "301"}, {"type", 0}, {"name", "general"}}};
    auto thread = [&](int id, int type, bool archived, int day) {
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "2024-01-%02dT10:00:00.000000+00:00", day);
        channels.push_back(
            json::object{{"id", std::to_string(id)},
                         {"type", type},
                         {"name", "t" + std::to_string(id)},
                         {"parent_id", "301"},
                         {"last_message_id", std::to_string(5000 + (id * 7) % 33)},
                         {"thread_metadata", {{"archived", archived}, {"archive_timestamp", stamp}}}});
    };
    for (int i = 0; i < 20; ++i) {
        thread(1000 + i, 11, true, 1 + i);
    }
    for (int i = 0; i < 10; ++i) {
        thread(2000 + i, 11, false, 25);
    }
    for (int i = 0; i < 3; ++i) {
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
}

TEST_F(ThreadListing, ArchivedPagesByArchiveTimeUntilHasMoreEnds) {
    std::string before;
    std::vector<std::size_t> sizes;
    std::vector<std::string> order;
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
        before = std::string(threads.back().at("thread_metadata").at("archive_timestamp").as_string());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 8, 4}));
    ASSERT_EQ(order.size(), 20u);
    // Newest archive first: thread 1019 was archived last.
    EXPECT_EQ(order.front(), "1019");
    EXPECT_EQ(order.back(), "1000");
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 20u);
}

TEST_F(ThreadListing, PrivateArchivedNeedsAccess) {
    EXPECT_EQ(served_.api("/channels/301/threads/archived/private").at("threads").as_array().size(), 3u);
    EXPECT_EQ(served_.api("/channels/301/threads/archived/private", 403, "Bot bot-token").at("code"), 50001);
    EXPECT_EQ(served_.api("/channels/301/threads/archived/public", 200, "Bot bot-token")
                  .at("threads")
                  .as_array()
                  .size(),
              20u);
    EXPECT_EQ(served_.api("/channels/1000/threads/archived/public", 400).at("code"), 50024);
}

TEST_F(ThreadListing, SearchPagesByOffsetNewestActivityFirst) {
    const std::string search = "/channels/301/threads/search?sort_by=last_message_time&sort_order=desc";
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
    EXPECT_EQ(served_.api(search + "&archived=maybe", 400).at("code"), 50035);
}
