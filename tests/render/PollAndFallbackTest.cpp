#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/model/Parse.h"
#include "engine/render/message/FallbackContent.h"
#include "engine/render/message/PollResult.h"

using namespace sw::render;

namespace {

const sw::discord::Endpoints DISCORD;

sw::model::Message messageOf(const std::string& json) {
    return *sw::model::parseMessage(boost::json::parse(json));
}

std::string pollResultMessage(const std::string& fields) {
    return R"({"id": "1", "type": 46, "timestamp": "2024-01-02T03:04:05Z",
        "author": {"id": "5", "username": "ann", "global_name": "Ann"},
        "embeds": [{"type": "rich"}, {"type": "poll_result", "fields": [)" +
           fields + "]}]}";
}

}  // namespace

TEST(PollResult, ReadsTheResultEmbed) {
    auto msg = messageOf(pollResultMessage(R"(
        {"name": "poll_question_text", "value": "Lunch?"},
        {"name": "victor_answer_votes", "value": "3"},
        {"name": "total_votes", "value": "8"},
        {"name": "victor_answer_id", "value": "2"},
        {"name": "victor_answer_text", "value": "Pizza"},
        {"name": "victor_answer_emoji_id", "value": "77"},
        {"name": "victor_answer_emoji_name", "value": "pizza_party"},
        {"name": "victor_answer_emoji_animated", "value": "true"})"));
    auto result = getPollResult(msg, DISCORD);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->question, "Lunch?");
    EXPECT_EQ(result->totalVoteCount, 8);
    EXPECT_EQ(result->winningVoteCount, 3);
    EXPECT_EQ(result->winningAnswerId, "2");
    EXPECT_EQ(result->winningAnswerText, "Pizza");
    ASSERT_TRUE(result->winningAnswerEmoji);
    EXPECT_EQ(result->winningAnswerEmoji->id, "77");
    EXPECT_TRUE(result->winningAnswerEmoji->isAnimated);
    EXPECT_EQ(result->winningAnswerEmoji->imageUrl, "https://cdn.discordapp.com/emojis/77.gif");
    EXPECT_DOUBLE_EQ(result->winningVoteShare, 0.375);
}

TEST(PollResult, MissingAndUnreadableFields) {
    auto msg = messageOf(pollResultMessage(R"(
        {"name": "total_votes", "value": "many"},
        {"name": "victor_answer_votes", "value": ""},
        {"name": "victor_answer_emoji_id", "value": " "},
        {"name": "victor_answer_emoji_name", "value": "🍕"},
        {"name": "victor_answer_emoji_animated", "value": "True"})"));
    auto result = getPollResult(msg, DISCORD);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->question, "");
    EXPECT_EQ(result->totalVoteCount, 0);
    EXPECT_EQ(result->winningVoteShare, 0);
    EXPECT_FALSE(result->winningAnswerId);
    ASSERT_TRUE(result->winningAnswerEmoji);
    EXPECT_EQ(result->winningAnswerEmoji->id, "");
    EXPECT_FALSE(result->winningAnswerEmoji->isAnimated);
    EXPECT_EQ(result->winningAnswerEmoji->imageUrl,
              "https://cdn.jsdelivr.net/gh/twitter/twemoji@latest/assets/svg/1f355.svg");

    auto noEmoji = getPollResult(
        messageOf(pollResultMessage(R"({"name": "victor_answer_emoji_name", "value": " "})")), DISCORD);
    ASSERT_TRUE(noEmoji);
    EXPECT_FALSE(noEmoji->winningAnswerEmoji);
    EXPECT_FALSE(getPollResult(messageOf(R"({"id": "1", "type": 46, "timestamp": "2024-01-02T03:04:05Z",
        "embeds": [{"type": "rich", "fields": [{"name": "total_votes", "value": "1"}]}]})"),
                               DISCORD));
}

TEST(FallbackContent, SystemNotificationTexts) {
    struct Case {
        std::string json;
        std::string expected;
    };
    const std::string base =
        R"("id": "1", "timestamp": "2024-01-02T03:04:05Z", "author": {"id": "5", "username": "ann"})";
    const std::string bob = R"("mentions": [{"id": "6", "username": "bob"}])";
    const std::string bobNick =
        R"("mentions": [{"id": "6", "username": "bob", "member": {"nick": "Bobby"}}])";
    const Case cases[] = {
        {R"({"type": 0, "content": "hello", )" + base + "}", "hello"},
        {R"({"type": 19, )" + base + "}", ""},
        {R"({"type": 1, )" + bobNick + ", " + base + "}", "Added Bobby to the group."},
        {R"({"type": 1, )" + base + "}", "Added a recipient."},
        {R"({"type": 2, )" + bob + ", " + base + "}", "Removed bob from the group."},
        {R"({"type": 2, "mentions": [{"id": "5", "username": "ann"}], )" + base + "}", "Left the group."},
        {R"({"type": 2, )" + base + "}", "Removed a recipient."},
        {R"({"type": 3, "call": {"ended_timestamp": "2024-01-02T04:34:05Z"}, )" + base + "}",
         "Started a call that lasted 90 minutes."},
        {R"({"type": 3, "call": {"ended_timestamp": "2024-01-02T03:06:35Z"}, )" + base + "}",
         "Started a call that lasted 2 minutes."},  // 2.5 rounds to even
        {R"({"type": 3, "call": {}, )" + base + "}", "Started a call."},
        {R"({"type": 4, "content": "lounge", )" + base + "}", "Changed the channel name: lounge"},
        {R"({"type": 4, )" + base + "}", "Changed the channel name."},
        {R"({"type": 5, )" + base + "}", "Changed the channel icon."},
        {R"({"type": 6, "content": "x", )" + base + "}", "Pinned a message."},
        {R"({"type": 7, )" + base + "}", "Joined the server."},
        {R"({"type": 12, "content": "followed", )" + base + "}", "followed"},
        {R"({"type": 18, "content": "topic", )" + base + "}", "Started a thread."},
        {R"({"type": 46, )" + base + "}", "A poll has closed."},
        {pollResultMessage(R"({"name": "poll_question_text", "value": "Lunch?"})"),
         "Ann's poll Lunch? has closed."},
        {pollResultMessage(R"({"name": "poll_question_text", "value": "  "})"), "Ann's poll has closed."},
        // Blank as JavaScript's trim() sees it: the ideographic and no-break spaces count.
        {pollResultMessage(R"({"name": "poll_question_text", "value": "\u3000\u00a0"})"),
         "Ann's poll has closed."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getFallbackContent(messageOf(c.json), "en-US", DISCORD), c.expected) << c.json;
    }
    auto longCall =
        messageOf(R"({"type": 3, "call": {"ended_timestamp": "2024-01-03T00:00:00Z"}, )" + base + "}");
    EXPECT_EQ(getFallbackContent(longCall, "de-DE", DISCORD), "Started a call that lasted 1.256 minutes.");
}
