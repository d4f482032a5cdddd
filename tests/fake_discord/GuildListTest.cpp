/*
 * Checks the "@me/guilds" list against a world of 205 generated guilds. It covers the default page
 * size, paging with after, before and limit, the optional approximate counts, and the invalid form
 * body errors for bad query values. Guilds are written into the world newest first, so each
 * expectation also shows that the server lists them by ascending id, whatever their order in the
 * file.
 */
#include <gtest/gtest.h>

#include "FakeDiscordClient.h"

namespace json = boost::json;
using sw::fake::World;
using sw::fake::testing::idText;
using sw::fake::testing::Served;

namespace {

// 205 guilds, ids 1000 to 1204, listed in the world file newest first; the first has two members.
World manyGuilds() {
    json::array guilds;
    // Written from 1204 down to 1000, so the file order is the reverse of the expected id order.
    for (int id = 1204; id >= 1000; --id) {
        guilds.push_back(json::object{{"id", std::to_string(id)}, {"name", "g" + std::to_string(id)}});
    }
    // back() is guild 1000, the last one pushed and the first one listed, so it carries the two
    // members behind the count of 2 checked below.
    guilds.back().as_object()["members"] = json::array{{{"user", {{"id", "100"}, {"username", "alice"}}}},
                                                       {{"user", {{"id", "101"}, {"username", "bob"}}}}};
    json::object world{{"tokens", json::array{{{"token", "user-token"}, {"user_id", "100"}}}},
                       {"users", json::array{{{"id", "100"}, {"username", "alice"}}}},
                       {"guilds", guilds}};
    // The world goes through the same fromJson path as the hand-written worlds.
    return World::fromJson(json::serialize(world));
}

}  // namespace

TEST(GuildList, PagesByIdLikeDiscord) {
    Served served(manyGuilds());
    // With no query, at most 200 of the 205 guilds come back: ids 1000 to 1199. after=1199 leaves
    // the last five, and after=1204 leaves none. limit=2&before=1010 gives the two ids just below
    // 1010, in ascending order: 1008 and 1009.
    const struct {
        std::string query;
        std::size_t count;
        std::string first, last;
    } cases[] = {{"", 200, "1000", "1199"},
                 {"?after=1199", 5, "1200", "1204"},
                 {"?after=1204", 0, "", ""},
                 {"?limit=3&after=1001", 3, "1002", "1004"},
                 {"?limit=2&before=1010", 2, "1008", "1009"},
                 {"?limit=1", 1, "1000", "1000"},
                 {"?limit=200&after=0", 200, "1000", "1199"}};
    for (const auto& c : cases) {
        const auto guilds = served.api("/users/@me/guilds" + c.query).as_array();
        ASSERT_EQ(guilds.size(), c.count) << c.query;
        if (c.count > 0) {
            EXPECT_EQ(idText(guilds.front()), c.first) << c.query;
            EXPECT_EQ(idText(guilds.back()), c.last) << c.query;
        }
    }
    // Only with with_counts=true does the guild carry approximate counts; guild 1000 has two
    // members.
    const auto counted = served.api("/users/@me/guilds?limit=1&with_counts=true").at(0);
    EXPECT_EQ(counted.at("approximate_member_count"), 2);
    EXPECT_TRUE(counted.as_object().contains("approximate_presence_count"));
    EXPECT_FALSE(
        served.api("/users/@me/guilds?limit=1").at(0).as_object().contains("approximate_member_count"));
}

// Each bad value is reported under errors.<field>._errors[0].code; a negative id counts as a
// failed number coercion, not a range error.
TEST(GuildList, AbsurdValuesGetInvalidFormBody) {
    Served served(manyGuilds());
    const struct {
        const char* query;
        const char* field;
        const char* code;
    } cases[] = {{"?limit=0", "limit", "NUMBER_TYPE_MIN"},
                 {"?limit=201", "limit", "NUMBER_TYPE_MAX"},
                 {"?limit=ten", "limit", "NUMBER_TYPE_COERCE"},
                 {"?after=abc", "after", "NUMBER_TYPE_COERCE"},
                 {"?before=-1", "before", "NUMBER_TYPE_COERCE"},
                 {"?with_counts=yes", "with_counts", "BOOLEAN_TYPE_COERCE"}};
    for (const auto& c : cases) {
        const auto body = served.api(std::string("/users/@me/guilds") + c.query, 400);
        EXPECT_EQ(body.at("code"), 50035) << c.query;
        EXPECT_EQ(body.at("errors").at(c.field).at("_errors").at(0).at("code"), c.code) << c.query;
    }
}
