/*
 * Checks how messages without ordinary content are turned into text: the poll result notice read
 * from its embed, the sentences for system notifications, the text that stands in for missing
 * content, and the summary of a message's own poll. Each case is written as Discord-style JSON,
 * parsed with parseMessage and passed to the function under test, most with the en-US locale and
 * default endpoints.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/model/Parse.h"
#include "engine/render/message/FallbackContent.h"
#include "engine/render/message/NotificationSentence.h"
#include "engine/render/message/PollResult.h"
#include "engine/render/message/PollSummary.h"

using namespace sw::render;

namespace {

// Default endpoints; the emoji URLs expected below are on cdn.discordapp.com.
const sw::discord::Endpoints DISCORD;

sw::model::Message messageOf(const std::string& json) {
    // The result is dereferenced, so each test's JSON has to parse to a message.
    return *sw::model::parseMessage(boost::json::parse(json));
}

std::string pollResultMessage(const std::string& fields) {
    // The poll_result embed comes second, after a rich one, so a reader that took the first embed
    // would miss it; the given fields are spliced into its field list.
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
    // The emoji flagged as animated gets the .gif form of its CDN URL.
    EXPECT_EQ(result->winningAnswerEmoji->imageUrl, "https://cdn.discordapp.com/emojis/77.gif");
    // The share is 3 of 8 votes, 0.375.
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
    // Unreadable counts read as zero, and with no votes the share is 0 rather than a division by
    // zero.
    EXPECT_EQ(result->totalVoteCount, 0);
    EXPECT_EQ(result->winningVoteShare, 0);
    EXPECT_FALSE(result->winningAnswerId);
    ASSERT_TRUE(result->winningAnswerEmoji);
    // A blank id reads as none, so the image comes from the emoji's own character via Twemoji;
    // True with a capital is not read as animated.
    EXPECT_EQ(result->winningAnswerEmoji->id, "");
    EXPECT_FALSE(result->winningAnswerEmoji->isAnimated);
    EXPECT_EQ(result->winningAnswerEmoji->imageUrl,
              "https://cdn.jsdelivr.net/gh/twitter/twemoji@latest/assets/svg/1f355.svg");

    // A blank name with no id leaves no emoji at all.
    auto noEmoji = getPollResult(
        messageOf(pollResultMessage(R"({"name": "victor_answer_emoji_name", "value": " "})")), DISCORD);
    ASSERT_TRUE(noEmoji);
    EXPECT_FALSE(noEmoji->winningAnswerEmoji);
    // Fields in an embed of another type do not count: with no poll_result embed there is no
    // result.
    EXPECT_FALSE(getPollResult(messageOf(R"({"id": "1", "type": 46, "timestamp": "2024-01-02T03:04:05Z",
        "embeds": [{"type": "rich", "fields": [{"name": "total_votes", "value": "1"}]}]})"),
                               DISCORD));
}

TEST(FallbackContent, SystemNotificationTexts) {
    struct Case {
        std::string json;
        std::string expected;
    };
    // Every case ends with these fields, so the author is ann throughout.
    const std::string base =
        R"("id": "1", "timestamp": "2024-01-02T03:04:05Z", "author": {"id": "5", "username": "ann"})";
    const std::string bob = R"("mentions": [{"id": "6", "username": "bob"}])";
    // The same recipient with a server nickname, which the text uses in place of the username.
    const std::string bobNick =
        R"("mentions": [{"id": "6", "username": "bob", "member": {"nick": "Bobby"}}])";
    // Removing a recipient who is the author reads as leaving; a call's length is ended_timestamp
    // minus the message time, so 03:04:05 to 04:34:05 is 90 minutes; a poll notice uses the
    // author's global name and leaves out a blank question.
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
        {R"({"type": 12, "content": "News #updates", )" + base + "}", "Added News #updates to this channel."},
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
    // The call runs from 03:04:05 to midnight the next day, about 1255.9 minutes, which rounds to
    // 1256 and is grouped by de-DE as 1.256.
    EXPECT_EQ(getFallbackContent(longCall, "de-DE", DISCORD), "Started a call that lasted 1.256 minutes.");
}

TEST(FallbackContent, NewerNotificationsReadAsSentences) {
    struct Case {
        std::string fields;
        std::string expected;
        // Set to false for the cases whose sentence is not something the author did, such as the
        // server being relisted.
        bool followsAuthor = true;
    };
    // Boost counts come from the content, and a non-number leaves the count out; a role
    // subscription with wrongly typed fields falls back to a general sentence; a purchase without
    // product details says only that a purchase was made.
    const Case cases[] = {
        {R"("type": 8, "content": "")", "Boosted the server."},
        {R"("type": 8, "content": "3")", "Boosted the server 3 times."},
        {R"("type": 8, "content": "lots")", "Boosted the server."},
        {R"("type": 10, "content": "2")", "Boosted the server 2 times. The server has reached Level 2."},
        {R"("type": 12, "content": "")", "Followed a channel for its updates."},
        {R"("type": 15)", "This server is eligible for Server Discovery again and has been relisted.", false},
        {R"("type": 22)",
         "Wondering who to invite? Start by inviting anyone who can help you build the server!", false},
        // AutoMod's details come from its embed, never its raw field names.
        {R"("type": 24, "content": "cheap pills", "embeds": [{"type": "auto_moderation_message",
            "fields": [{"name": "rule_name", "value": "No spam"}, {"name": "keyword", "value": "cheap"}]}])",
         "Had a message flagged by AutoMod (rule: No spam): cheap pills"},
        {R"("type": 24, "embeds": [{"type": "rich", "fields": [{"name": "rule_name", "value": "x"}]}])",
         "Had a message flagged by AutoMod."},
        {R"("type": 25, "role_subscription_data": {"tier_name": "Gold", "total_months_subscribed": 1,
            "is_renewal": false})",
         "Joined Gold and has been a subscriber for 1 month."},
        {R"("type": 25, "role_subscription_data": {"tier_name": 7, "total_months_subscribed": "x"})",
         "Joined a server subscription."},
        {R"("type": 26, "content": "Upgrade for more rolls")", "Upgrade for more rolls", false},
        {R"("type": 27, "content": "Town hall")", "Started the Stage Town hall"},
        {R"("type": 28)", "Ended a Stage."},
        {R"("type": 29)", "Is now a speaker."},
        {R"("type": 31, "content": "Q&A")", "Changed the Stage topic: Q&A"},
        {R"("type": 36, "content": "2024-01-03T00:00:00Z")",
         "Paused invites and direct messages until 2024-01-03T00:00:00Z."},
        {R"("type": 39)", "Reported that the raid alert was a false alarm."},
        {R"("type": 44, "purchase_notification": {"type": 0, "guild_product_purchase": {"product_name": "Emotes"}})",
         "Purchased Emotes."},
        {R"("type": 44, "purchase_notification": {"guild_product_purchase": null})",
         "Made a purchase in the server shop."},
    };
    for (const Case& c : cases) {
        // Each kind is checked twice: the text getFallbackContent gives, and a sentence from
        // notificationSentence with the expected followsAuthor.
        const auto msg = messageOf(R"({"id": "1", "timestamp": "2024-01-02T03:04:05Z", )" + c.fields + "}");
        EXPECT_EQ(getFallbackContent(msg, "en-US", DISCORD), c.expected) << c.fields;
        const auto sentence = notificationSentence(msg);
        ASSERT_TRUE(sentence) << c.fields;
        EXPECT_EQ(sentence->followsAuthor, c.followsAuthor) << c.fields;
    }
    // The join message, which getFallbackContent words as Joined the server., gets no sentence
    // from notificationSentence.
    EXPECT_FALSE(
        notificationSentence(messageOf(R"({"id": "1", "type": 7, "timestamp": "2024-01-02T03:04:05Z"})")));
}

TEST(FallbackContent, WhatStandsInForMissingContent) {
    struct Case {
        std::string fields;
        std::optional<std::string> expected;
    };
    // std::nullopt means nothing stands in: a thread starter whose reference is null, components
    // without the flag, an unknown kind with its own text, or ordinary content. Sections are read
    // through to their text, while the separator, the accessory and the unknown kind 99 add
    // nothing.
    const Case cases[] = {
        // The message that started a thread shows the message it was started from.
        {R"("type": 21, "referenced_message": {"id": "2", "type": 0, "content": "Trip **plans**",
            "timestamp": "2024-01-01T00:00:00Z"})",
         "Trip **plans**"},
        {R"("type": 21, "referenced_message": null)", std::nullopt},
        // A layout of components: its text displays in reading order.
        {R"("type": 0, "flags": 32768, "components": [{"type": 17, "components": [
            {"type": 10, "content": "# Title"},
            {"type": 9, "components": [{"type": 10, "content": "Left"}], "accessory": {"type": 11, "media": {"url": "https://x/y.png"}}},
            {"type": 14}, {"type": 99, "content": "unknown kinds are left out"}, {"type": 10, "content": "End"}]}])",
         "# Title\nLeft\nEnd"},
        {R"("type": 0, "components": [{"type": 10, "content": "without the flag"}])", std::nullopt},
        {R"("type": 99)", "Unsupported message type 99"},
        {R"("type": 99, "content": "a newer kind with text")", std::nullopt},
        {R"("type": 0)", std::nullopt},
        {R"("type": 8)", std::nullopt},  // a notification has its sentence instead
    };
    for (const Case& c : cases) {
        const auto msg = messageOf(R"({"id": "1", "timestamp": "2024-01-02T03:04:05Z", )" + c.fields + "}");
        EXPECT_EQ(contentStandIn(msg), c.expected) << c.fields;
    }
}

TEST(PollSummary, CountsAnswersAndReadsAsText) {
    // Answer 1's emoji has no id and prints as its character, answer 2's custom emoji prints as
    // :noodles:, and answer 3 has none; the counts include 1000 votes for answer id 9, which is
    // not among the answers.
    const auto msg = messageOf(R"({"id": "1", "type": 0, "timestamp": "2024-01-02T03:04:05Z", "poll": {
        "question": {"text": "Lunch?"},
        "answers": [{"answer_id": 1, "poll_media": {"text": "Pizza", "emoji": {"id": null, "name": "🍕"}}},
                    {"answer_id": 2, "poll_media": {"text": "Pasta", "emoji": {"id": "77", "name": "noodles"}}},
                    {"answer_id": 3, "poll_media": {"text": "Salad"}}],
        "allow_multiselect": true, "expiry": "2024-01-03T03:04:05Z",
        "results": {"is_finalized": true, "answer_counts": [{"id": 1, "count": 2}, {"id": 2, "count": 2},
                                                            {"id": 9, "count": 1000}]}}})");
    // Stands in for the date formatting of the expiry, so the end line reads Ends never.
    const auto noTime = [](std::string_view) { return std::string("never"); };
    // Votes for an answer that is gone still count in the total, as the page counts them.
    EXPECT_EQ(pollText(*msg.poll, "en-US", noTime),
              "Lunch?\n- 🍕 Pizza: 2 votes\n- :noodles: Pasta: 2 votes\n- Salad: 0 votes\n"
              "1,004 votes\nMultiple answers allowed\nPoll closed\n");

    // A copy that is changed step by step: first open and single-choice, so neither Multiple
    // answers allowed nor Poll closed appears, and a count of 1 reads vote.
    auto open = msg;
    open.poll->results->is_finalized = false;
    open.poll->results->answer_counts = {{1, 2, true}, {2, 1, false}};
    open.poll->allow_multiselect = false;
    EXPECT_EQ(
        pollText(*open.poll, "en-US", noTime),
        "Lunch?\n- 🍕 Pizza: 2 votes\n- :noodles: Pasta: 1 vote\n- Salad: 0 votes\n3 votes\nEnds never\n");
    open.poll->results->is_finalized = true;
    // Once finalized, the answer with the highest count, Pizza with 2, is marked winning.
    PollSummary summary = summarizePoll(*open.poll);
    EXPECT_TRUE(summary.answers[0].winning);
    EXPECT_FALSE(summary.answers[1].winning);

    // Before Discord has counted: no counts, no winner.
    open.poll->results.reset();
    open.poll->expiry.reset();
    // With no results and no expiry, the answers are listed without counts, and neither a total
    // nor an end line is written.
    EXPECT_EQ(pollText(*open.poll, "en-US", noTime), "Lunch?\n- 🍕 Pizza\n- :noodles: Pasta\n- Salad\n");
}
