/*
 * Checks the message filter expression language against a fixed channel of ten messages, each
 * built to carry one trait a filter can look at. matching parses each message's JSON into a model
 * message, converts it to the filterable form and collects the names of the messages the filter
 * accepts. Case files pair expressions with the expected names or errors. Further tests cover
 * blank input, deeply nested input, invite hosts taken from the endpoints, whole-word matching,
 * and how names, reactions, embeds and polls are carried into the filterable form.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>
#include <set>

#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/filter/MessageFilter.h"
#include "engine/export/filter/WordMatcher.h"
#include "engine/model/Parse.h"
#include "support/CaseFile.h"
#include "support/WrittenTexts.h"

namespace sw::exporter {
namespace {

// A small channel with one message per trait the filters look at.
const std::map<std::string, std::string>& channel() {
    // Keys are the names that tests print, and std::map keeps them in alphabetical order. The
    // texts mix word boundaries (cat, Concatenate), a discriminator author, a mention, embed
    // fields, an invite host in mixed case, a poll, CJK text, a member nick and a discordapp.com
    // invite.
    static const std::map<std::string, std::string> messages = {
        {"alice", R"({"id":"1","content":"look at my cat!",
            "author":{"id":"101","username":"alice","global_name":"Alice Liddell","discriminator":"0"},
            "attachments":[{"id":"9","filename":"cat.png","content_type":"image/png"}]})"},
        {"bob", R"({"id":"2","content":"see https://example.com/x and the cat sat",
            "author":{"id":"102","username":"bob","discriminator":"7"},
            "attachments":[{"id":"8","filename":"a.pdf","content_type":"application/pdf"}]})"},
        {"bot", R"({"id":"3","content":"Concatenate results","pinned":true,
            "author":{"id":"103","username":"SomeBot","bot":true},
            "reactions":[{"emoji":{"id":null,"name":"👍"},"count":2},
                         {"emoji":{"id":"55","name":"party","animated":true},"count":1}]})"},
        {"john", R"({"id":"4","content":"Say Hello World today",
            "author":{"id":"104","username":"jsmith","global_name":"John Smith"},
            "mentions":[{"id":"101","username":"alice","global_name":"Alice Liddell"}]})"},
        {"embed", R"({"id":"5","content":"","author":{"id":"105","username":"feeds"},
            "embeds":[{"title":"Daily","fields":[{"name":"Note","value":"a secret phrase here"}]}]})"},
        {"invite", R"({"id":"6","content":"join https://Discord.GG/abc-1 now",
            "author":{"id":"106","username":"carol"}})"},
        {"poll", R"({"id":"7","content":"vote","author":{"id":"107","username":"dave"},
            "poll":{"question":{"text":"Best pet?"},"answers":[{"poll_media":{"text":"Dog"}},
                                                               {"poll_media":{"text":"Cat"}}]}})"},
        {"cjk", R"({"id":"8","content":"你好 世界","author":{"id":"108","username":"李"}})"},
        {"video", R"({"id":"9","content":"hello, world — well done","member":{"nick":"Eve N"},
            "author":{"id":"109","username":"eve","global_name":""},
            "attachments":[{"id":"7","filename":"v.mp4","content_type":"video/mp4"}]})"},
        {"legacy", R"({"id":"10","content":"old link http://discordapp.com/invite/XyZ and well-known",
            "author":{"id":"110","username":"frank"}})"},
    };
    return messages;
}

std::set<std::string> matching(const Filter& filter) {
    std::set<std::string> names;
    for (const auto& [name, json] : channel()) {
        // Dereferences the parse result directly, so every entry of channel() must parse.
        model::Message message = *model::parseMessage(boost::json::parse(json));
        if (filter.isMatch(toFilterableMessage(message))) {
            names.insert(name);
        }
    }
    return names;
}

std::set<std::string> everyMessage() {
    std::set<std::string> names;
    for (const auto& entry : channel()) {
        names.insert(entry.first);
    }
    return names;
}

TEST(MessageFilter, SelectsTheMessagesTheExpressionDescribes) {
    sw::testing::expectCaseFile("export/cases/filter-selection.txt", [](const std::string& expression) {
        MessageFilterResult result = parseMessageFilter(expression);
        // A failed parse is written as "(no filter)" followed by its error text, so the case file
        // records errors too.
        if (!result.filter)
            return "(no filter) " + writtenText(result.error).value_or("");
        std::string names;
        // Names come out in std::set order, joined by single spaces, the form the case file
        // expects; a filter that matches nothing gives an empty string.
        for (const std::string& name : matching(*result.filter))
            names += (names.empty() ? "" : " ") + name;
        return names;
    });
}

TEST(MessageFilter, ABlankExpressionMeansNoFilter) {
    // Includes U+3000, the ideographic space, so full-width blanks also count as empty.
    for (const char* blank : {"", "   ", "\t\n", "\u3000"}) {
        MessageFilterResult result = parseMessageFilter(blank);
        // Blank input yields neither a filter nor an error.
        EXPECT_FALSE(result.filter);
        EXPECT_FALSE(result.error);
    }
}

TEST(MessageFilter, TextLeftOverIsReportedWithTheRest) {
    sw::testing::expectCaseFile("export/cases/filter-errors.txt", [](const std::string& expression) {
        MessageFilterResult result = parseMessageFilter(expression);
        // An expression that parses prints "(a filter)", so the case file holds error texts only
        // for expressions that fail.
        return result.filter ? std::string("(a filter)") : writtenText(result.error).value_or("(no error)");
    });
}

TEST(MessageFilter, HostileNestingIsAnErrorNotACrash) {
    // 100000 opening brackets, 100000 negations, and 50000 alternating | and & operators: each
    // must end in an error carrying the parse-failure prefix rather than a crash.
    std::string parens(100000, '(');
    std::string negations(100000, '-');
    std::string alternating;
    for (int i = 0; i < 50000; ++i) {
        alternating += i % 2 == 0 ? "a | " : "b & ";
    }
    for (const std::string& expression : {parens + "a", negations + "a", alternating + "c"}) {
        MessageFilterResult result = parseMessageFilter(expression);
        EXPECT_FALSE(result.filter);
        ASSERT_TRUE(result.error);
        EXPECT_TRUE(sw::messages::asWritten(*result.error).starts_with("过滤表达式无法解析："));
    }

    // A long run of one operator is flat, not deep, and stays readable.
    std::string many;
    // Builds 5000 negated terms of a word no message contains; the parse must succeed and the
    // filter must match all ten messages.
    for (int i = 0; i < 5000; ++i) {
        many += "-nope ";
    }
    MessageFilterResult flat = parseMessageFilter(many);
    ASSERT_TRUE(flat.filter);
    EXPECT_EQ(matching(*flat.filter), everyMessage());
}

TEST(MessageFilter, InviteHostsFollowTheEndpoints) {
    // Invite hosts come from the given endpoints, so a link on the local origin counts as an
    // invite when it has /invite/ and a code, and the bare origin does not.
    discord::Endpoints local = discord::Endpoints::forOrigin("http://127.0.0.1:8123");
    MessageFilterResult result = parseMessageFilter("has:invite", local);
    ASSERT_TRUE(result.filter);
    model::Message message = *model::parseMessage(
        boost::json::parse(R"({"id":"1","content":"http://127.0.0.1:8123/invite/Code-9"})"));
    EXPECT_TRUE(result.filter->isMatch(toFilterableMessage(message)));
    message.content = "http://127.0.0.1:8123/ no code";
    EXPECT_FALSE(result.filter->isMatch(toFilterableMessage(message)));
}

TEST(WordMatcher, FindsWholeWordsWithAsciiBoundaries) {
    sw::testing::expectCaseFile("export/cases/word-matcher.txt", [](const std::string& input) {
        // The first line of the case input is the word and the rest is the text; input without a
        // line break tests the word against empty text.
        const std::size_t lineBreak = input.find('\n');
        const std::string word = input.substr(0, lineBreak);
        const std::string text = lineBreak == std::string::npos ? "" : input.substr(lineBreak + 1);
        return WordMatcher(word).containsWord(text) ? "found" : "not found";
    });
}

TEST(FilterableMessage, NamesFollowTheDisplayRules) {
    // One message covers the display rules: a member nick over the username, a numeric
    // discriminator, an empty global name, a reaction without an id, and a poll answer without
    // poll_media.
    model::Message message = *model::parseMessage(boost::json::parse(R"({"id":"1","pinned":true,
        "author":{"id":"5","username":"old","discriminator":"42"},"member":{"nick":"Nick"},
        "mentions":[{"id":"6","username":"m","global_name":"","discriminator":"0"}],
        "reactions":[{"emoji":{"name":"🙂"}}],
        "embeds":[{"author":{"name":"A"},"footer":{"text":"F"},"description":"D"}],
        "attachments":[{"filename":"x.ogg","content_type":"audio/ogg"}],
        "poll":{"question":{"text":"Q"},"answers":[{"poll_media":{"text":"yes"}},{"answer_id":2}]}})"));
    FilterableMessage m = toFilterableMessage(message);

    EXPECT_EQ(m.content, "");
    ASSERT_TRUE(m.author);
    EXPECT_EQ(m.author->displayName, "Nick");
    // Discriminator "42" is padded to four digits after the username.
    EXPECT_EQ(m.author->fullName, "old#0042");
    // An empty global name with discriminator "0" leaves the username as both names.
    EXPECT_EQ(m.mentions.at(0).displayName, "m");
    EXPECT_EQ(m.mentions.at(0).fullName, "m");
    EXPECT_FALSE(m.reactions.at(0).id);
    EXPECT_EQ(m.reactions.at(0).code, "🙂");
    EXPECT_EQ(m.embeds.at(0).authorName, "A");
    EXPECT_EQ(m.embeds.at(0).footerText, "F");
    EXPECT_EQ(m.attachments.at(0).contentType, "audio/ogg");
    EXPECT_EQ(m.poll->question, "Q");
    // The answer that has only answer_id still counts.
    EXPECT_EQ(m.poll->answers.size(), 2u);
    EXPECT_TRUE(m.isPinned);
}

}  // namespace
}  // namespace sw::exporter
