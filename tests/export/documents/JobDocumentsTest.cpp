/*
 * Runs the full channel export job against the export world of ExportWorldTest and inspects the
 * JSON, HTML and text documents it writes. run fixes the token, channel 301 and a one-day range,
 * and takes the format and an optional partition limit. text reads a document from its temporary
 * path, and count counts substring occurrences. Two subclasses edit the world JSON before handing
 * it to the base fixture: one adds 253 reactors to the first message, the other adds mentions
 * through an embed, a reply and a forward. Some tests also check, through requestsTo, how many
 * requests the job sent to given paths.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <set>

#include "engine/export/ChannelExportJob.h"
#include "engine/export/documents/DocumentFormats.h"
#include "export/ExportWorld.h"

// The JSON and HTML writers behind the real job: parts, member lookups and closing groups.

namespace sw::exporter {
namespace {

using namespace testing;

class JobDocumentsTest : public ExportWorldTest {
  protected:
    JobDocumentsTest() = default;
    explicit JobDocumentsTest(const std::string& world) : ExportWorldTest(world) {}

    // An empty partitionLimit leaves parts unlimited; any other string, such as "2", is passed to
    // the job as is.
    ChannelJobResult run(FormatId format, std::string partitionLimit = "") {
        ChannelJobParams p;
        p.token = "user-token";
        p.channelId = "301";
        p.after = "2024/01/01 00:00:00";
        p.before = "2024/01/02 00:00:00";
        p.formats = {format};
        p.partitionLimit = std::move(partitionLimit);
        return startExportJob(p, {api_, nullptr, folder_});
    }

    static std::string text(const JobDocument& document) { return readFile(document.file->temporaryPath()); }

    static std::size_t count(const std::string& text, std::string_view what) {
        std::size_t n = 0;
        // Searches again from at + 1, so overlapping matches are counted too.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_F(JobDocumentsTest, EveryJsonPartIsADocumentOfItsOwnMessages) {
    // A limit of 2 splits the world's 5 messages into parts of 2, 2 and 1, each with its own
    // messageCount.
    ChannelJobResult result = run(FormatId::Json, "2");
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_EQ(result.documents.size(), 3u);
    const std::vector<std::int64_t> expected{2, 2, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        boost::json::value document = boost::json::parse(text(result.documents[i]));
        EXPECT_EQ(document.at("messageCount").as_int64(), expected[i]);
        EXPECT_EQ(document.at("messages").as_array().size(), static_cast<std::size_t>(expected[i]));
    }
    // The member read gives the author's nick and role colour.
    boost::json::value first = boost::json::parse(text(result.documents[0]));
    const boost::json::value& author = first.at("messages").at(0).at("author");
    EXPECT_EQ(author.at("nickname").as_string(), "Ally");
    EXPECT_EQ(author.at("color").as_string(), "#FF0000");
    EXPECT_EQ(first.at("channel").at("category").as_string(), "Text");
}

TEST_F(JobDocumentsTest, HtmlPartsCloseEveryElementTheyOpen) {
    // Run both unsplit and split by 2. Every page must balance its divs and end with the closing
    // tags, and the containers across all parts must total 5, so splitting neither loses nor
    // repeats messages.
    for (std::string limit : {"", "2"}) {
        ChannelJobResult result = run(FormatId::HtmlLight, limit);
        ASSERT_FALSE(result.error) << *result.error;
        std::size_t containers = 0;
        for (const JobDocument& document : result.documents) {
            std::string page = text(document);
            EXPECT_EQ(count(page, "<div"), count(page, "</div>")) << document.fileName;
            EXPECT_TRUE(page.ends_with("</body></html>"));
            containers += count(page, "class=\"chatlog__message-container");
        }
        EXPECT_EQ(containers, 5u);
    }
}

// The export world with a reaction on the first message by 250 users and 3 burst (super) reactors.
std::string worldWithManyReactors() {
    boost::json::value world = boost::json::parse(exportWorld());
    boost::json::array normal;
    boost::json::array burst;
    // Indices 0 to 249 become normal reactors and 250 to 252 burst reactors, with ids 1000 to
    // 1252, all distinct.
    for (int i = 0; i < 253; ++i) {
        boost::json::object user{{"id", std::to_string(1000 + i)}, {"username", "user" + std::to_string(i)}};
        (i < 250 ? normal : burst).push_back(std::move(user));
    }
    // Replaces the first message's reactions with one Unicode-emoji reaction that carries both
    // lists.
    world.at("messages").at("301").at(0).as_object()["reactions"] =
        boost::json::array{boost::json::object{{"emoji", boost::json::object{{"id", nullptr}, {"name", "🎉"}}},
                                               {"users", std::move(normal)},
                                               {"burst_users", std::move(burst)}}};
    return boost::json::serialize(world);
}

class ReactionUsersJobTest : public JobDocumentsTest {
  protected:
    ReactionUsersJobTest() : JobDocumentsTest(worldWithManyReactors()) {}
};

TEST_F(ReactionUsersJobTest, EveryReactorIsListedPageByPageEachMarkedBurstOrNormal) {
    ChannelJobResult result = run(FormatId::Json);
    ASSERT_FALSE(result.error) << *result.error;
    boost::json::value document = boost::json::parse(text(result.documents.at(0)));
    const boost::json::value& reaction = document.at("messages").at(0).at("reactions").at(0);
    EXPECT_EQ(reaction.at("count").as_int64(), 253);
    const boost::json::array& users = reaction.at("users").as_array();
    ASSERT_EQ(users.size(), 253u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < users.size(); ++i) {
        ids.insert(std::string(users[i].at("id").as_string()));
        // Burst reactors come after all the normal ones, at positions 250 to 252.
        EXPECT_EQ(users[i].at("isBurst").as_bool(), i >= 250) << i;
    }
    // A set size of 253 shows that no reactor appears twice across the pages fetched.
    EXPECT_EQ(ids.size(), 253u);
    // Three pages of normal reactors, one of burst reactors.
    EXPECT_EQ(requestsTo("/reactions/"), 4u);
}

// The export world where the last message answers the third (which names Bob) and carries an
// embed that names a user, a role, a channel of the server, one of another server that only the
// message's mention_channels names, and a custom emoji; the first forwards a text naming Alice.
std::string worldWithMentionsOutsideTheText() {
    boost::json::value world = boost::json::parse(exportWorld());
    boost::json::array& messages = world.at("messages").at("301").as_array();
    // The first message is emptied and turned into a forward (reference type 1) whose snapshot
    // mentions user 100.
    boost::json::object& first = messages.at(0).as_object();
    first["content"] = "";
    first["message_reference"] = {{"type", 1}, {"channel_id", "301"}, {"message_id", "1"}};
    first["message_snapshots"] = boost::json::array{
        {{"message",
          {{"type", 0}, {"content", "forwarded <@100>"}, {"timestamp", "2023-12-31T00:00:00+00:00"}}}}};
    boost::json::object& last = messages.at(4).as_object();
    // The last message becomes type 19, replying to M3. Its embed mentions user 101, channels 302
    // and 999, role 201 and emoji 42. mention_channels gives channel 999 a guild_id other than the
    // world's.
    last["type"] = 19;
    last["message_reference"] = {{"channel_id", "301"}, {"message_id", M3}};
    last["embeds"] =
        boost::json::array{{{"type", "rich"},
                            {"title", "for <@101>"},
                            {"description", "in <#302> and <#999> <:blob:42>"},
                            {"fields", boost::json::array{{{"name", "role"}, {"value", "<@&201>"}}}}}};
    last["mention_channels"] =
        boost::json::array{{{"id", "999"}, {"guild_id", "900"}, {"type", 0}, {"name", "elsewhere"}}};
    return boost::json::serialize(world);
}

class MentionsJobTest : public JobDocumentsTest {
  protected:
    MentionsJobTest() : JobDocumentsTest(worldWithMentionsOutsideTheText()) {}
};

TEST_F(MentionsJobTest, EmbedsRepliesAndForwardsNameWhoAndWhatTheyMention) {
    ChannelJobResult html = run(FormatId::HtmlDark);
    ASSERT_FALSE(html.error) << *html.error;
    const std::string page = text(html.documents.at(0));
    // The members read for the page: the embed, the reply preview and the header use the nick.
    EXPECT_NE(page.find("for <span class=\"chatlog__markdown-mention\" title=\"bob\">@Bobster</span>"),
              std::string::npos);
    EXPECT_NE(page.find(">#quiet</span>"), std::string::npos);
    EXPECT_NE(page.find(">#elsewhere</span>"), std::string::npos);
    // Neither channel may render as deleted, so 302 and 999 both resolved to names.
    EXPECT_EQ(page.find("deleted-channel"), std::string::npos);
    EXPECT_NE(page.find(">@Red</span>"), std::string::npos);
    EXPECT_NE(page.find("third <span class=\"chatlog__markdown-mention\" title=\"bob\">@Bobster</span>"),
              std::string::npos);
    EXPECT_NE(page.find("forwarded <span class=\"chatlog__markdown-mention\" title=\"alice\">@Ally</span>"),
              std::string::npos);
    EXPECT_NE(page.find(R"(<span class="chatlog__author" title="alice" dir="auto">Ally</span>)"),
              std::string::npos);
    // Each channel is asked for once.
    EXPECT_EQ(requestsTo("/channels/302"), 1u);
    EXPECT_EQ(requestsTo("/channels/999"), 1u);

    // A second run of the same world in Text format with markdown formatting. The embed must come
    // out as plain lines, with its mentions resolved to names.
    ChannelJobParams p;
    p.token = "user-token";
    p.channelId = "301";
    p.after = "2024/01/01 00:00:00";
    p.before = "2024/01/02 00:00:00";
    p.formats = {FormatId::Text};
    p.formatMarkdown = true;
    ChannelJobResult plain = startExportJob(p, {api_, nullptr, folder_});
    ASSERT_FALSE(plain.error) << *plain.error;
    const std::string lines = text(plain.documents.at(0));
    EXPECT_NE(lines.find("{Embed}\nfor @Bobster\nin #quiet and #elsewhere :blob:\nrole\n@Red\n"),
              std::string::npos)
        << lines;

    // With media on, the embed's custom emoji is stored and shown from the copy.
    p.formats = {FormatId::HtmlDark};
    p.downloadAssets = true;
    // Only the URL of emoji 42 maps to a local path; every other URL passes through unchanged, so
    // the check below shows that the embed's emoji uses the stored copy.
    p.resolveAssetUrl = [](const std::string& url, std::optional<std::uint64_t>) {
        return url.ends_with("/emojis/42.png") ? std::string("media/blob.png") : url;
    };
    ChannelJobResult stored = startExportJob(p, {api_, nullptr, folder_});
    ASSERT_FALSE(stored.error) << *stored.error;
    EXPECT_NE(text(stored.documents.at(0)).find(R"(alt="blob" title="blob" src="media/blob.png">)"),
              std::string::npos);
}

}  // namespace
}  // namespace sw::exporter
