/*
 * Checks the plain-text and CSV document writers by rendering parsed sample messages through a
 * DocumentWriter's preamble, message and postamble calls. Each test compares the full output or
 * searches it for expected pieces. guildContext builds one ExportContext, whose fields a test may
 * change between renders, and TimeZoneGuard fixes the zone to UTC so formatted times stay stable.
 * The cases cover the transcript header and footer, CSV quoting, the spreadsheet apostrophe,
 * mention and local-file substitution, newer message kinds, and lists nested inside one CSV cell.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/export/documents/csv/CsvWriter.h"
#include "engine/export/documents/text/TextWriter.h"
#include "engine/model/Parse.h"
#include "support/TimeZoneGuard.h"

namespace sw::exporter {
namespace {

// Parses the JSON text with Boost.JSON and turns it into a message model; every sample here is
// expected to convert.
model::Message parse(std::string_view json) {
    return *model::parseMessage(boost::json::parse(json));
}

// The guild, category, topic and date bounds set here all show up in the text header. after uses
// slashes and before uses dashes, yet the expected header prints both as short dates. utc sets
// both the context's normalization flag and the time formatter's.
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

// Touches every section a message can have: a mention, plus an escaped quote and a newline in the
// content. It also holds an attachment whose name has a quote, a plain and a custom emoji
// reaction, a sticker and a rich embed. The timestamp carries fractional seconds and an offset.
const char* const PINNED = R"({"id":"1","type":0,"timestamp":"2024-01-02T03:04:05.123000+00:00","pinned":true,
  "content":"Hi <@9> \"there\"\nsecond line","author":{"id":"5","username":"ann","discriminator":"7"},
  "attachments":[{"id":"a","filename":"a\"b.png","url":"https://cdn.discordapp.com/a\"b.png"}],
  "reactions":[{"emoji":{"name":"👍"},"count":1},{"emoji":{"name":"blob","id":"3"},"count":3}],
  "sticker_items":[{"id":"11","name":"s","format_type":1}],
  "embeds":[{"type":"rich","title":"T","description":"D","fields":[{"name":"F","value":"V"}],
             "thumbnail":{"url":"https://x/t.png"},"footer":{"text":"foot"}}]})";
// Carries only content, and a discriminator of "0", which the expected outputs leave out of the
// author name.
const char* const PLAIN = R"({"id":"2","type":0,"timestamp":"2024-01-02T03:05:00Z","content":"ok",
  "author":{"id":"6","username":"bob","discriminator":"0"}})";

// Calls the writer in the order it needs: preamble once, one message call per entry, then
// postamble with the message count, all into one StringOutput.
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
    // Times use the en-US short form with a narrow no-break space before AM, and discriminator 7
    // is padded to "#0007". Sections are headed by names in braces. A reaction's count appears
    // only above 1, so the thumbs-up shows none and blob shows "(3)". Sticker 11 with format_type
    // 1 becomes a .png address.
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

    // With no category, topic, bounds or guild, the "Text Channels /" prefix and the Topic, After
    // and Before lines vanish, and the guild line reads "Direct Messages".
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
    // Every field is quoted, and content keeps its raw newline inside the quotes. Dates become UTC
    // ISO text with seven fractional digits and Z. Unlike the transcript, reactions here list
    // every count, "(1)" included, joined by commas, and empty lists become "".
    EXPECT_EQ(render(*writer, *context, {parse(PINNED), parse(PLAIN)}),
              "AuthorID,Author,Date,Content,Attachments,Reactions\n"
              "\"5\",\"ann#0007\",\"2024-01-02T03:04:05.1230000Z\",\"Hi <@9> \"\"there\"\"\nsecond line\","
              "\"https://cdn.discordapp.com/a\"\"b.png\",\"👍 (1),blob (3)\"\n"
              "\"6\",\"bob\",\"2024-01-02T03:05:00.0000000Z\",\"ok\",\"\",\"\"\n");
    // With no messages only the header row remains.
    EXPECT_EQ(render(*writer, *context, {}), "AuthorID,Author,Date,Content,Attachments,Reactions\n");
}

TEST(PlainDocuments, CsvCellsForSpreadsheetsStartWithAnApostrophe) {
    TimeZoneGuard zone("UTC0");
    auto context = guildContext(true);
    auto writer = createCsvWriter();
    // Cuts out the Content cell, quotes included. The cell starts after the date cell's closing
    // Z", and ends where the two empty list cells of PLAIN begin.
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
    // Each case gives the cell with the option off and then on. A leading =, +, -, @, tab or
    // carriage return gains an apostrophe inside the quotes. The same signs later in the text or
    // after a space do not, and an empty cell stays empty.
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
    // Keeps one reaction and renames it "+1", so the Reactions cell begins with a plus sign, while
    // "-dash" with discriminator "0" makes the Author cell begin with a minus.
    message.reactions.resize(1);
    message.reactions[0].emoji.name = "+1";
    const std::string csv = render(*writer, *context, {message});
    EXPECT_NE(csv.find("\"5\",\"'-dash\","), std::string::npos) << csv;
    EXPECT_NE(csv.find(",\"'+1 (1)\"\n"), std::string::npos) << csv;
}

// With formatMarkdown on, the recorded member's nick replaces the <@9> mention as "@Annie". The
// entry in message.assets replaces the attachment's remote address with the local path.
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

TEST(PlainDocuments, NewerKindsPollsAndLayoutsReadAsText) {
    TimeZoneGuard zone("UTC0");
    auto context = guildContext(true);
    const std::string author =
        R"("timestamp": "2024-01-02T03:04:05Z", "author": {"id": "5", "username": "ann"})";
    // Each sample is one case. There is a system message of type 9 and a layout message (flag
    // 32768) whose container holds two text parts and a type 14 part that adds no line. The rest
    // are a finished poll, an unknown type 99, a forward whose only text is in its snapshot, and a
    // webhook author.
    const std::vector<model::Message> messages = {
        parse(R"({"id": "1", "type": 9, "content": "", )" + author + "}"),
        parse(R"({"id": "2", "type": 0, "content": "", "flags": 32768, )" + author + R"(, "components": [
            {"type": 17, "components": [{"type": 10, "content": "Build **passed**"}, {"type": 14},
                                        {"type": 10, "content": "3 tests"}]}]})"),
        parse(R"({"id": "3", "type": 0, "content": "Vote!", )" + author + R"(, "poll": {
            "question": {"text": "Tea or coffee?"},
            "answers": [{"answer_id": 1, "poll_media": {"text": "Tea"}}, {"answer_id": 2, "poll_media": {"text": "Coffee"}}],
            "results": {"is_finalized": true, "answer_counts": [{"id": 1, "count": 1}, {"id": 2, "count": 3}]}}})"),
        parse(R"({"id": "4", "type": 99, )" + author + "}"),
        parse(R"({"id": "5", "type": 0, "content": "", )" + author + R"(, "message_reference": {"type": 1},
            "message_snapshots": [{"message": {"type": 0, "content": "forwarded words", "timestamp": "2024-01-01T00:00:00Z"}}]})"),
        parse(
            R"({"id": "6", "type": 0, "content": "deployed", "webhook_id": "8", "timestamp": "2024-01-02T03:04:05Z",
            "author": {"id": "8", "username": "Captain Hook", "discriminator": "0000", "bot": true, "avatar": null}})"),
    };
    auto text = createTextWriter();
    const std::string transcript = render(*text, *context, messages);
    // A poll prints the question and then each answer with "vote" for 1 and "votes" otherwise. The
    // highest count is marked as winning, followed by the total and "Poll closed" because results
    // are final.
    for (std::string_view expected : {
             "] ann\nBoosted the server. The server has reached Level 1.\n\n\n",
             "] ann\nBuild **passed**\n3 tests\n\n\n",
             "] ann\nVote!\n\n{Poll}\nTea or coffee?\n- Tea: 1 vote\n- Coffee: 3 votes (winning answer)\n"
             "4 votes\nPoll closed\n\n\n",
             "] ann\nUnsupported message type 99\n\n\n",
             "] Captain Hook\ndeployed\n\n\n",  // a webhook: no "#0000"
         }) {
        EXPECT_NE(transcript.find(expected), std::string::npos) << expected << "\n---\n" << transcript;
    }

    auto csv = createCsvWriter();
    const std::string table = render(*csv, *context, messages);
    // In CSV the same text fills the Content cell, with the poll following the content on new
    // lines and no {Poll} heading. The forwarded snapshot's words stand in for the empty content.
    EXPECT_NE(table.find(",\"Boosted the server. The server has reached Level 1.\","), std::string::npos)
        << table;
    EXPECT_NE(table.find(",\"Build **passed**\n3 tests\","), std::string::npos) << table;
    EXPECT_NE(
        table.find(",\"Vote!\nTea or coffee?\n- Tea: 1 vote\n- Coffee: 3 votes (winning answer)\n4 votes\n"
                   "Poll closed\","),
        std::string::npos)
        << table;
    EXPECT_NE(table.find(",\"forwarded words\","), std::string::npos) << table;
    EXPECT_NE(table.find("\"8\",\"Captain Hook\","), std::string::npos) << table;
    // The webhook's "0000" discriminator is never appended, in any cell.
    EXPECT_EQ(table.find("#0000"), std::string::npos) << table;
}

TEST(PlainDocuments, CsvListsSplitAgainWhateverTheirEntriesHold) {
    TimeZoneGuard zone("UTC0");
    auto context = guildContext(true);
    model::Message message = parse(PLAIN);
    for (std::string name : {"a", "b", "c"}) {
        model::Attachment attachment;
        attachment.id = name;
        attachment.url = "https://cdn.discordapp.com/" + name + ".png";
        message.attachments.push_back(attachment);
    }
    // The local paths for a and b hold a comma and quotes, while c has no entry and keeps its
    // remote address, so the list needs CSV quoting of its own.
    message.assets["https://cdn.discordapp.com/a.png"] = "media/Tom, Jerry & Co/a.png";
    message.assets["https://cdn.discordapp.com/b.png"] = "media/\"quoted\"/b.png";
    auto csv = createCsvWriter();
    const std::string table = render(*csv, *context, {message});
    // The cell is a line of CSV itself: "media/Tom, Jerry & Co/a.png",media/"quoted"/b.png,…
    // with every quote doubled once more by the cell's own quoting.
    EXPECT_NE(table.find(",\"\"\"media/Tom, Jerry & Co/a.png\"\",media/\"\"quoted\"\"/b.png,"
                         "https://cdn.discordapp.com/c.png\","),
              std::string::npos)
        << table;
}

}  // namespace
}  // namespace sw::exporter
