#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/export/documents/csv/CsvWriter.h"
#include "engine/export/documents/text/TextWriter.h"
#include "engine/model/Parse.h"
#include "support/TimeZoneGuard.h"

namespace sw::exporter {
namespace {

model::Message parse(std::string_view json) {
    return *model::parseMessage(boost::json::parse(json));
}

std::unique_ptr<ExportContext> guildContext(bool utc) {
    auto context = std::make_unique<ExportContext>();
    context->channel.id = "42";
    context->channel.name = "general";
    context->channel.parent_id = "40";
    context->channel.categoryName = "Text Channels";
    context->channel.topic = "Everyday talk";
    context->guild = ExportGuild{"7", "Example Guild", std::nullopt, RolesMap{}};
    context->after = "2024/01/01 00:00:00";
    context->before = "2024-02-01 00:00:00";
    context->locale = "en-US";
    context->utcNormalization = utc;
    context->timeFormatter = std::make_shared<render::LocalTimeFormatter>("en-US", utc);
    return context;
}

const char* const PINNED = R"({"id":"1","type":0,"timestamp":"2024-01-02T03:04:05.123000+00:00","pinned":true,
  "content":"Hi <@9> \"there\"\nsecond line","author":{"id":"5","username":"ann","discriminator":"7"},
  "attachments":[{"id":"a","filename":"a\"b.png","url":"https://cdn.discordapp.com/a\"b.png"}],
  "reactions":[{"emoji":{"name":"👍"},"count":1},{"emoji":{"name":"blob","id":"3"},"count":3}],
  "sticker_items":[{"id":"11","name":"s","format_type":1}],
  "embeds":[{"type":"rich","title":"T","description":"D","fields":[{"name":"F","value":"V"}],
             "thumbnail":{"url":"https://x/t.png"},"footer":{"text":"foot"}}]})";
const char* const PLAIN = R"({"id":"2","type":0,"timestamp":"2024-01-02T03:05:00Z","content":"ok",
  "author":{"id":"6","username":"bob","discriminator":"0"}})";

std::string render(DocumentWriter& writer, const ExportContext& context,
                   const std::vector<model::Message>& messages) {
    StringOutput out;
    writer.preamble(context, out);
    for (const model::Message& message : messages) {
        writer.message(context, message, out);
    }
    writer.postamble(context, messages.size(), out);
    return out.text();
}

TEST(PlainDocuments, TextTranscript) {
    TimeZoneGuard zone("UTC0");
    auto context = guildContext(true);
    auto writer = createTextWriter();
    const std::string rule(62, '=');
    EXPECT_EQ(render(*writer, *context, {parse(PINNED), parse(PLAIN)}),
              rule +
                  "\nGuild: Example Guild\nChannel: Text Channels / general\nTopic: Everyday talk\n"
                  "After: 1/1/24, 12:00\u202FAM\nBefore: 2/1/24, 12:00\u202FAM\n" +
                  rule +
                  "\n\n"
                  "[1/2/24, 3:04\u202FAM] ann#0007 (pinned)\nHi <@9> \"there\"\nsecond line\n\n"
                  "{Attachments}\nhttps://cdn.discordapp.com/a\"b.png\n\n"
                  "{Embed}\nT\nD\nF\nV\nhttps://x/t.png\nfoot\n\n"
                  "{Stickers}\nhttps://cdn.discordapp.com/stickers/11.png\n\n"
                  "{Reactions}\n👍 blob (3)\n\n"
                  "[1/2/24, 3:05\u202FAM] bob\nok\n\n\n" +
                  rule + "\nExported 2 message(s)\n" + rule + "\n");

    context->channel.parent_id.reset();
    context->channel.topic.reset();
    context->after.clear();
    context->before.clear();
    context->guild.reset();
    EXPECT_EQ(render(*writer, *context, {}), rule + "\nGuild: Direct Messages\nChannel: general\n" + rule +
                                                 "\n\n" + rule + "\nExported 0 message(s)\n" + rule + "\n");
}

TEST(PlainDocuments, CsvQuotesEveryFieldAndDoublesEveryQuote) {
    TimeZoneGuard zone("UTC0");
    auto context = guildContext(true);
    auto writer = createCsvWriter();
    EXPECT_EQ(render(*writer, *context, {parse(PINNED), parse(PLAIN)}),
              "AuthorID,Author,Date,Content,Attachments,Reactions\n"
              "\"5\",\"ann#0007\",\"2024-01-02T03:04:05.1230000Z\",\"Hi <@9> \"\"there\"\"\nsecond line\","
              "\"https://cdn.discordapp.com/a\"\"b.png\",\"👍 (1),blob (3)\"\n"
              "\"6\",\"bob\",\"2024-01-02T03:05:00.0000000Z\",\"ok\",\"\",\"\"\n");
    EXPECT_EQ(render(*writer, *context, {}), "AuthorID,Author,Date,Content,Attachments,Reactions\n");
}

TEST(PlainDocuments, CsvCellsForSpreadsheetsStartWithAnApostrophe) {
    TimeZoneGuard zone("UTC0");
    auto context = guildContext(true);
    auto writer = createCsvWriter();
    const auto contentCell = [&](std::string content) {
        model::Message message = parse(PLAIN);
        message.content = std::move(content);
        const std::string csv = render(*writer, *context, {message});
        const std::size_t start = csv.find("Z\",") + 3;
        return csv.substr(start, csv.find(",\"\",\"\"\n") - start);
    };
    struct Case {
        std::string content;
        std::string exact;
        std::string forSpreadsheets;
    };
    const std::vector<Case> cases = {
        {"=1+2", "\"=1+2\"", "\"'=1+2\""},
        {"+1", "\"+1\"", "\"'+1\""},
        {"-5", "\"-5\"", "\"'-5\""},
        {"@alice", "\"@alice\"", "\"'@alice\""},
        {"\tx", "\"\tx\"", "\"'\tx\""},
        {"\rx", "\"\rx\"", "\"'\rx\""},
        {"=HYPERLINK(\"http://x\")", "\"=HYPERLINK(\"\"http://x\"\")\"", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"a=b", "\"a=b\"", "\"a=b\""},
        {" =1", "\" =1\"", "\" =1\""},
        {"", "\"\"", "\"\""},
    };
    for (const Case& c : cases) {
        context->csvForSpreadsheets = false;
        EXPECT_EQ(contentCell(c.content), c.exact) << c.content;
        context->csvForSpreadsheets = true;
        EXPECT_EQ(contentCell(c.content), c.forSpreadsheets) << c.content;
    }

    // Every column is treated alike, the name and the lists included.
    model::Message message = parse(PINNED);
    message.author->username = "-dash";
    message.author->discriminator = "0";
    message.reactions.resize(1);
    message.reactions[0].emoji.name = "+1";
    const std::string csv = render(*writer, *context, {message});
    EXPECT_NE(csv.find("\"5\",\"'-dash\","), std::string::npos) << csv;
    EXPECT_NE(csv.find(",\"'+1 (1)\"\n"), std::string::npos) << csv;
}

TEST(PlainDocuments, MarkdownMentionsAndLocalMedia) {
    TimeZoneGuard zone("UTC0");
    auto context = guildContext(true);
    context->formatMarkdown = true;
    model::Member member;
    member.nick = "Annie";
    context->recordMentionedMember("9", member);
    model::Message message = parse(PINNED);
    message.assets["https://cdn.discordapp.com/a\"b.png"] = "general.html_Files/a_b-0123456789abcdef.png";
    auto writer = createCsvWriter();
    const std::string csv = render(*writer, *context, {message});
    EXPECT_NE(csv.find("\"Hi @Annie \"\"there\"\"\nsecond line\""), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"general.html_Files/a_b-0123456789abcdef.png\""), std::string::npos) << csv;
}

}  // namespace
}  // namespace sw::exporter
