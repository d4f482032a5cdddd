/*
 * Tests when the HTML writer starts a new message group. Messages are written straight into one
 * output, with no preamble or postamble, and the group class names are counted. message builds a
 * minimal message from a Sent entry, and groupsOf sets up a context with en-US and UTC times
 * before writing. Each case lists messages in writing order and gives the expected number of
 * groups.
 */
#include <gtest/gtest.h>

#include "engine/export/documents/DocumentOutput.h"
#include "engine/export/documents/html/HtmlDocument.h"

// Which messages share a group (one avatar and header): the cases at the edges of the rule.

namespace sw::exporter {
namespace {

struct Sent {
    std::string author;
    std::string time;  // ISO 8601
    std::int64_t type = 0;
    std::string username = "";
};

// The id is 1000 + index, so every message in a case is distinct. The username defaults to "user"
// plus the author id, so one author keeps one name unless a case overrides it.
model::Message message(const Sent& sent, int index) {
    model::Message m;
    m.id = std::to_string(1000 + index);
    m.type = sent.type;
    m.timestamp = sent.time;
    m.content = "text";
    model::User author;
    author.id = sent.author;
    author.username = sent.username.empty() ? "user" + sent.author : sent.username;
    m.author = author;
    return m;
}

std::size_t groupsOf(const std::vector<Sent>& messages) {
    ExportContext context;
    context.locale = "en-US";
    context.utcNormalization = true;
    context.timeFormatter = std::make_shared<render::LocalTimeFormatter>("en-US", true);
    HtmlDocument writer(HtmlTheme::Dark);
    StringOutput out;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        writer.message(context, message(messages[i], static_cast<int>(i)), out);
    }
    std::size_t groups = 0;
    // Searches again from at + 1, counting each occurrence of the class name in the whole output.
    for (auto at = out.text().find("chatlog__message-group"); at != std::string::npos;
         at = out.text().find("chatlog__message-group", at + 1)) {
        ++groups;
    }
    return groups;
}

TEST(HtmlGrouping, SevenMinutesOneAuthorOneNameAndNoReply) {
    struct Case {
        std::string what;
        std::vector<Sent> messages;
        std::size_t groups;
    };
    const std::string t0 = "2024-01-15T10:00:00.000Z";
    // The cases cover a gap of exactly 7 minutes, which still groups, while 1 ms more splits.
    // Going back 7 minutes still groups. A different author, a changed username, or type 19
    // splits. The notification types 7 and 6 group with each other across authors and times, but
    // never with an ordinary message in either order.
    for (const Case& c : {
             Case{"exactly 7 minutes apart", {{"1", t0}, {"1", "2024-01-15T10:07:00.000Z"}}, 1},
             Case{"7 minutes and 1 ms apart", {{"1", t0}, {"1", "2024-01-15T10:07:00.001Z"}}, 2},
             Case{"7 minutes earlier (reverse order)", {{"1", "2024-01-15T10:07:00.000Z"}, {"1", t0}}, 1},
             Case{"another author", {{"1", t0}, {"2", t0}}, 2},
             Case{"same id, new user name", {{"1", t0, 0, "old"}, {"1", t0, 0, "new"}}, 2},
             Case{"a reply by the same author", {{"1", t0}, {"1", t0, 19}}, 2},
             Case{"notifications of any authors and times",
                  {{"1", t0, 7}, {"2", "2024-02-01T00:00:00Z", 6}},
                  1},
             Case{"an ordinary message after a notification", {{"1", t0, 7}, {"1", t0}}, 2},
             Case{"a notification after an ordinary message", {{"1", t0}, {"1", t0, 7}}, 2},
         }) {
        EXPECT_EQ(groupsOf(c.messages), c.groups) << c.what;
    }
}

}  // namespace
}  // namespace sw::exporter
