/*
 * Checks message paging on a synthetic world of 250 messages in its first text channel. Each
 * fixture finds that channel through the guild and channel routes. The tests then walk forward
 * with after and backward with before, 100 at a time, check the default limit and around, and
 * check the invalid form body errors. Every page must list ids strictly newest first, which
 * expectNewestFirst checks by numeric value.
 */
#include <gtest/gtest.h>

#include "FakeDiscordClient.h"

namespace json = boost::json;
using sw::fake::World;
using sw::fake::testing::idText;
using sw::fake::testing::Served;

namespace {

// Ids are compared as numbers, since string order would put a shorter id in the wrong place.
std::uint64_t idNumber(const json::value& message) {
    return std::stoull(idText(message));
}

class MessagePaging : public ::testing::Test {
  protected:
    // channel_ is found through the API in the constructor: the first guild listed, then its first
    // channel of type 0.
    MessagePaging() : served_(World::synthetic(250)) { channel_ = firstTextChannel(); }

    std::string firstTextChannel() {
        const auto channels = served_.api("/guilds/" + guildId() + "/channels");
        for (const auto& channel : channels.as_array()) {
            if (channel.at("type").as_int64() == 0) {
                return idText(channel);
            }
        }
        return {};
    }
    std::string guildId() { return idText(served_.api("/users/@me/guilds").as_array().at(0)); }

    json::array page(const std::string& query) {
        return served_.api("/channels/" + channel_ + "/messages?" + query).as_array();
    }

    Served served_;
    std::string channel_;
};

// Strictly decreasing, so a repeated message also fails.
void expectNewestFirst(const json::array& page) {
    for (std::size_t i = 1; i < page.size(); ++i) {
        EXPECT_GT(idNumber(page[i - 1]), idNumber(page[i])) << "at " << i;
    }
}

}  // namespace

// Starting after 0, 250 messages come as pages of 100, 100 and 50, then an empty page ends the
// walk.
TEST_F(MessagePaging, AfterWalksForwardInPagesListedNewestFirst) {
    std::vector<std::size_t> sizes;
    std::uint64_t cursor = 0, seen = 0;
    for (;;) {
        const auto messages = page("limit=100&after=" + std::to_string(cursor));
        sizes.push_back(messages.size());
        if (messages.empty()) {
            break;
        }
        expectNewestFirst(messages);
        // The page holds the messages just above the cursor: its oldest lies right after it.
        EXPECT_GT(idNumber(messages.back()), cursor);
        // Pages are newest first, so the next cursor is the front, the newest id seen so far.
        cursor = idNumber(messages.front());
        seen += messages.size();
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50, 0}));
    EXPECT_EQ(seen, 250u);
}

TEST_F(MessagePaging, BeforeWalksBackwardFromTheNewest) {
    std::vector<std::size_t> sizes;
    // Starts at the largest value of a signed 64-bit integer, above any message id.
    std::uint64_t cursor = std::numeric_limits<std::uint64_t>::max() >> 1;
    std::uint64_t previousOldest = cursor;
    for (;;) {
        const auto messages = page("limit=100&before=" + std::to_string(cursor));
        sizes.push_back(messages.size());
        if (messages.empty()) {
            break;
        }
        expectNewestFirst(messages);
        EXPECT_LT(idNumber(messages.front()), previousOldest);
        // The next cursor is the back, the oldest id of this page.
        cursor = previousOldest = idNumber(messages.back());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50, 0}));
}

// With no query, 50 messages come back. With limit=5 and around, the pivot sits at index 2,
// between two newer and two older messages. limit=1&before=pivot gives the message right after the
// pivot in the newest-first list.
TEST_F(MessagePaging, LimitDefaultsToFiftyAndAroundCentresOnTheMessage) {
    const auto newest = page("");
    ASSERT_EQ(newest.size(), 50u);
    expectNewestFirst(newest);

    const auto pivot = newest[10];
    const auto around = page("limit=5&around=" + idText(pivot));
    ASSERT_EQ(around.size(), 5u);
    expectNewestFirst(around);
    EXPECT_EQ(around[2], pivot);

    const auto justOne = page("limit=1&before=" + idText(pivot));
    ASSERT_EQ(justOne.size(), 1u);
    EXPECT_EQ(justOne[0], newest[11]);
}

// The maximum limit here is 100, where the guild list allows 200.
TEST_F(MessagePaging, BadQueryValuesGiveInvalidFormBody) {
    const struct {
        const char* query;
        const char* field;
        const char* code;
    } cases[] = {{"limit=0", "limit", "NUMBER_TYPE_MIN"},
                 {"limit=101", "limit", "NUMBER_TYPE_MAX"},
                 {"limit=ten", "limit", "NUMBER_TYPE_COERCE"},
                 {"before=yesterday", "before", "NUMBER_TYPE_COERCE"},
                 {"after=-1", "after", "NUMBER_TYPE_COERCE"}};
    for (const auto& c : cases) {
        const auto body = served_.api("/channels/" + channel_ + "/messages?" + c.query, 400);
        EXPECT_EQ(body.at("code"), 50035) << c.query;
        EXPECT_EQ(body.at("errors").at(c.field).at("_errors").at(0).at("code"), c.code) << c.query;
    }
}
