#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>
#include <set>

#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/filter/MessageFilter.h"
#include "engine/export/filter/WordMatcher.h"
#include "engine/model/Parse.h"
#include "support/WrittenTexts.h"

namespace sw::exporter {
namespace {

// A small channel with one message per trait the filters look at.
const std::map<std::string, std::string>& channel() {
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
    struct Case {
        const char* expression;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"from:alice has:image", {"alice"}},
        {"FROM:ALICE", {"alice"}},
        {"from:\"Alice Liddell\"", {"alice"}},
        {"from:101", {"alice"}},
        {"from:bob#0007", {"bob"}},
        {"from:\"John Smith\"", {"john"}},
        {"from:\"Eve N\"", {"video"}},  // display name falls back to the member's nick
        {"from:李", {"cjk"}},
        {"has:file | has:link", {"alice", "bob", "video", "invite", "legacy"}},
        {"(from:alice | from:bob) & has:image", {"alice"}},
        // Every operator has the same precedence and groups from the left.
        {"from:bob | from:alice & has:image", {"alice"}},
        {"from:bob | from:alice has:image", {"alice"}},
        {"has:image & from:bob | from:alice", {"alice"}},
        {"\"hello world\"", {"john"}},
        {"hello world", {"john", "video"}},
        {"cat", {"alice", "bob", "poll"}},  // not "Concatenate"
        {"CAT", {"alice", "bob", "poll"}},
        {"secret", {"embed"}},
        {"daily", {"embed"}},
        {"'best pet?'", {"poll"}},
        {"世界", {"cjk"}},
        {"你好世", {}},
        {"reaction:👍", {"bot"}},
        {"reaction:PARTY", {"bot"}},
        {"reaction:55", {"bot"}},
        {"mentions:alice", {"john"}},
        {"mentions:\"alice liddell\"", {"john"}},
        {"has:pin", {"bot"}},
        {"has:video", {"video"}},
        {"has:sound", {}},
        {"has:embed", {"embed"}},
        {"has:link", {"bob", "invite", "legacy"}},
        {"has:invite", {"invite", "legacy"}},
        {"HAS:IMAGE", {"alice"}},
        // has:pinned is has:pin followed by the word "ned".
        {"has:pinned", {}},
        // An unknown kind is plain text.
        {"has:nothing", {}},
        // "-" ends an unquoted word and negates the next one: well-known is well and not known.
        {"well-known", {"video"}},
        {"\"well-known\"", {"legacy"}},
        {"well\\-known", {"legacy"}},
        {"well", {"video", "legacy"}},
        {"~from:bob -from:alice", {"bot", "john", "embed", "invite", "poll", "cjk", "video", "legacy"}},
        {"-(from:bob | from:alice)", {"bot", "john", "embed", "invite", "poll", "cjk", "video", "legacy"}},
        {"--from:bob", {"bob"}},
        // A missing closing parenthesis or quote is accepted.
        {"(from:alice | from:bob", {"alice", "bob"}},
        {"\"the cat", {"bob"}},
        // Special characters are literal, not patterns.
        {"\".*\"", {}},
        {"\"pet?\"", {"poll"}},
    };
    for (const Case& c : cases) {
        MessageFilterResult result = parseMessageFilter(c.expression);
        ASSERT_FALSE(result.error) << c.expression << ": " << *result.error;
        ASSERT_TRUE(result.filter) << c.expression;
        EXPECT_EQ(matching(*result.filter), c.expected) << c.expression;
    }
}

TEST(MessageFilter, ABlankExpressionMeansNoFilter) {
    for (const char* blank : {"", "   ", "\t\n", "\u3000"}) {
        MessageFilterResult result = parseMessageFilter(blank);
        EXPECT_FALSE(result.filter);
        EXPECT_FALSE(result.error);
    }
}

TEST(MessageFilter, TextLeftOverIsReportedWithTheRest) {
    struct Case {
        const char* expression;
        const char* error;
    };
    for (const Case& c :
         {Case{"a)", "过滤表达式无法解析：)"}, Case{"  a) b  ", "过滤表达式无法解析：) b"},
          Case{")", "过滤表达式无法解析：)"}, Case{"from:x | (y))", "过滤表达式无法解析：)"}}) {
        MessageFilterResult result = parseMessageFilter(c.expression);
        EXPECT_FALSE(result.filter) << c.expression;
        EXPECT_EQ(writtenText(result.error), c.error) << c.expression;
    }
}

TEST(MessageFilter, HostileNestingIsAnErrorNotACrash) {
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
    for (int i = 0; i < 5000; ++i) {
        many += "-nope ";
    }
    MessageFilterResult flat = parseMessageFilter(many);
    ASSERT_TRUE(flat.filter);
    EXPECT_EQ(matching(*flat.filter), everyMessage());
}

TEST(MessageFilter, InviteHostsFollowTheEndpoints) {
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
    struct Case {
        const char* text;
        const char* content;
        bool found;
    };
    const Case cases[] = {
        {"cat", "Cat!", true},
        {"cat", "the cat sat", true},
        {"cat", "concatenate", false},
        {"cat", "cat_food", false},  // "_" is a word character
        {"cat", "café cat", true},
        {"café", "un CAFÉ noir", true},  // case ignored beyond ASCII too
        {"c++", "I like c++ a lot", true},
        {"c++", "c++", true},
        {"!", "wow ! ok", true},
        {"!", "wow! ok", true},  // "w" then "!" is a word boundary
        {"!", "wow !!", false},  // between "!" and "!" there is none
        {"世界", "你好世界", false},
        {"世界", "你好\u3000世界", true},  // ideographic space counts as white space
        {"cat", "   ", false},
        {"", "", false},
        {"", "anything", true},
        {"a.c", "abc", false},
        {"cat",
         "ca\xFF"
         "t cat",
         true},  // malformed bytes in the content are harmless
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WordMatcher(c.text).containsWord(c.content), c.found) << c.text << " in " << c.content;
    }
}

TEST(FilterableMessage, NamesFollowTheDisplayRules) {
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
    EXPECT_EQ(m.author->fullName, "old#0042");
    EXPECT_EQ(m.mentions.at(0).displayName, "m");
    EXPECT_EQ(m.mentions.at(0).fullName, "m");
    EXPECT_FALSE(m.reactions.at(0).id);
    EXPECT_EQ(m.reactions.at(0).code, "🙂");
    EXPECT_EQ(m.embeds.at(0).authorName, "A");
    EXPECT_EQ(m.embeds.at(0).footerText, "F");
    EXPECT_EQ(m.attachments.at(0).contentType, "audio/ogg");
    EXPECT_EQ(m.poll->question, "Q");
    EXPECT_EQ(m.poll->answers.size(), 2u);
    EXPECT_TRUE(m.isPinned);
}

}  // namespace
}  // namespace sw::exporter
