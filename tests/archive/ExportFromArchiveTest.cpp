/*
 * Tests exporting from an archive instead of from Discord. An export run with the Archive format
 * writes archive.sqlite beside its documents, and a second run with fromArchive set must render
 * the same files while sending no request to the test server. richWorld adds the reads an export
 * makes besides messages, so those too must come from the archive; documentsBelow and
 * withoutSignatures strip what may differ between runs. Further tests cover partitioning,
 * filtering, reversal and locale, bringing a first-version archive up to date, choosing channels
 * from archive rows, and refusing archives the export cannot use.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "../export/ExportWorld.h"
#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchiveSchema.h"
#include "engine/archive/database/Statement.h"
#include "engine/export/ExportRunner.h"
#include "engine/export/source/ArchiveChannels.h"

namespace sw::exporter {
namespace {

using namespace testing;
namespace json = boost::json;

// The export world with everything an export reads besides the messages: mentions of a user, a
// channel and a role, reactions with their users, a reply, an invite link; and an id of its own
// for the thread's message.
std::string richWorld() {
    // The world is edited in place; general is channel 301's message list, indexed by position.
    json::object world = json::parse(exportWorld()).as_object();
    json::array& general = world["messages"].as_object()["301"].as_array();
    // Reaction users 100 and 101 make the direct export ask for them, which the first test asserts
    // through requests to "/reactions/".
    general[0].as_object()["reactions"] = json::array{json::object{
        {"emoji", json::object{{"id", nullptr}, {"name", "👍"}}}, {"users", json::array{"100", "101"}}}};
    // User 101 is mentioned twice, along with channel 302 and role 201, so the export must resolve
    // all three to names.
    general[2].as_object()["content"] = "third <@101> and <@101> in <#302> for <@&201>";
    json::object& fifth = general[4].as_object();
    fifth["type"] = 19;
    fifth["message_reference"] = json::object{{"message_id", M1}, {"channel_id", "301"}};
    // The link's code "abc" matches the invite added below, which the direct export asks for at
    // "/invites/abc".
    fifth["content"] = "fifth, come to {origin}/abc";
    world["messages"].as_object()["303"].as_array()[0].as_object()["id"] = "1191169417543680001";
    world["invites"] =
        json::array{json::object{{"code", "abc"},
                                 {"guild", json::object{{"id", "200"}, {"name", "Guild"}, {"icon", nullptr}}},
                                 {"channel", json::object{{"id", "301"}, {"name", "general"}, {"type", 0}}}}};
    return json::serialize(world);
}

// Every file below a folder with its content, but for the archive and the folder's state, and
// without the time of the export a JSON document states.
std::map<std::string, std::string> documentsBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::string> documents;
    for (const std::string& file : filesBelow(folder)) {
        // The prefix test also skips files that SQLite keeps beside the archive under its name,
        // such as -wal or -journal.
        if (file.starts_with("archive.sqlite") || file == ".scrollwise-state.json") {
            continue;
        }
        std::string content = readFile(folder / file);
        if (const std::size_t time = content.find("\"exportedAt\": "); time != std::string::npos) {
            // Erases from the key to the end of its line, keeping the newline. If no newline
            // follows, npos minus the position exceeds what remains and erase removes to the end.
            content.erase(time, content.find('\n', time) - time);
        }
        documents.emplace(file, std::move(content));
    }
    return documents;
}

// What differs from one fetch to the next: the signed attachment addresses ("?ex=…&is=…&hm=…&").
std::string withoutSignatures(std::string document) {
    for (std::size_t at = document.find("?ex="); at != std::string::npos; at = document.find("?ex=", at)) {
        // Cuts from "?ex=" up to the next quote, newline, comma, space or '<', so an address
        // compares by its path alone. The search resumes at the same position because the cut text
        // is gone.
        document.erase(at, document.find_first_of("\"\n, <", at) - at);
    }
    return document;
}

class ExportFromArchiveTest : public ExportWorldTest {
  protected:
    ExportFromArchiveTest() : ExportWorldTest(richWorld()) {}

    // Selects general (301) and the thread 303 under it for one day, so both channels appear in
    // every run built from these options.
    ExportOptions options(const std::string& outputPath, std::vector<FormatId> formats) const {
        ExportOptions o;
        o.token = "user-token";
        discord::ChannelRecord thread = record("303", "a thread", 11);
        thread.parentId = "301";
        thread.parentName = "general";
        o.allChannels = {record("301", "general"), thread};
        o.selectedChannels = o.allChannels;
        o.outputPath = (folder_ / outputPath).string();
        o.after = "2024/01/01 00:00:00";
        o.before = "2024/01/02 00:00:00";
        o.formats = std::move(formats);
        return o;
    }

    // The same export read from the archive in `archived` instead of Discord.
    ExportOptions fromArchive(ExportOptions o, const std::string& archived,
                              const std::string& outputPath) const {
        // Clearing the token and both channel lists leaves the archive as the only source; every
        // other setting of `o` is kept, so the two runs differ only in where they read.
        o.token.clear();
        o.allChannels.clear();
        o.selectedChannels.clear();
        o.fromArchive = folder_ / archived;
        o.outputPath = (folder_ / outputPath).string();
        return o;
    }

    ExportResult run(const ExportOptions& o) { return runExport(o, {api_, nullptr}); }

    // The four document formats compared between runs. FormatId::Archive is added only where an
    // archive is to be written.
    static constexpr std::array DOCUMENTS = {FormatId::HtmlDark, FormatId::Json, FormatId::Text,
                                             FormatId::Csv};
};

TEST_F(ExportFromArchiveTest, RendersTheSameDocumentsAndMediaWithoutAnyRequest) {
    std::vector<FormatId> withArchive(DOCUMENTS.begin(), DOCUMENTS.end());
    withArchive.push_back(FormatId::Archive);
    ExportOptions direct = options("direct/", withArchive);
    direct.downloadAssets = true;
    const ExportResult first = run(direct);
    ASSERT_TRUE(first.errors.empty()) << first.errors[0];
    // These make sure the direct run did make the requests that the archive run must not repeat.
    ASSERT_GT(requestsTo("/reactions/"), 0u);
    ASSERT_GT(requestsTo("/invites/abc"), 0u);

    ExportOptions archived =
        fromArchive(options("", {DOCUMENTS.begin(), DOCUMENTS.end()}), "direct", "again/");
    archived.downloadAssets = true;
    // Forgets the direct run's requests, so anything seen afterward belongs to the archive run.
    server_.clearRequests();
    const ExportResult again = run(archived);
    ASSERT_TRUE(again.errors.empty()) << again.errors[0];
    EXPECT_TRUE(server_.requests().empty()) << server_.requests().front().path;
    EXPECT_EQ(again.count, first.count);

    // Both folders are compared file by file, equal byte for byte once exportedAt is removed.
    const std::map<std::string, std::string> expected = documentsBelow(folder_ / "direct");
    const std::map<std::string, std::string> rendered = documentsBelow(folder_ / "again");
    ASSERT_EQ(rendered.size(), expected.size());
    for (const auto& [file, content] : expected) {
        ASSERT_TRUE(rendered.contains(file)) << file;
        EXPECT_TRUE(rendered.at(file) == content) << file;
    }
    // What the documents show of the reads besides the messages came from the archive.
    const std::string html = expected.at("Guild - Text - general [301] (2024-01-01 to 2024-01-02).html");
    // The direct HTML shows names drawn from users, a channel, a role and the guild. Since the
    // archive run's HTML matches it byte for byte, these names also came from the archive.
    for (const std::string shown : {"Ally", "Bobster", "#quiet", "@Red", "Guild"}) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
    }
    // A file the first export could not store either is named, never asked for.
    const bool goneNamed = std::any_of(again.warnings.begin(), again.warnings.end(), [](const auto& warning) {
        std::ostringstream text;
        text << warning;
        return text.str().find("not in the archive") != std::string::npos &&
               text.str().find("gone.png") != std::string::npos;
    });
    EXPECT_TRUE(goneNamed);
}

TEST_F(ExportFromArchiveTest, PartitionedFilteredAndReversedAsFromDiscord) {
    // The archive alone reads what every document shows.
    ASSERT_TRUE(run(options("archived/", {FormatId::Archive})).errors.empty());
    ExportOptions narrowed = options("direct/", {DOCUMENTS.begin(), DOCUMENTS.end()});
    // Swaps the dark HTML for the light one, so a second HTML style is checked.
    narrowed.formats[0] = FormatId::HtmlLight;
    // Drops the thread, leaving only 301.
    narrowed.selectedChannels.pop_back();
    narrowed.partitionMode = PartitionMode::Count;
    narrowed.partitionValue = "1";
    narrowed.messageFilter = "-from:bob | mentions:bob";
    narrowed.reverseOrder = true;
    narrowed.after = "2024/01/01 00:01:30";
    narrowed.locale = "de-DE";
    ASSERT_TRUE(run(narrowed).errors.empty());

    // The archive run reuses every narrowing; only the channel is chosen again, since fromArchive
    // cleared the list.
    ExportOptions archived = fromArchive(narrowed, "archived", "again/");
    archived.selectedChannels = {record("301", "general")};
    server_.clearRequests();
    const ExportResult again = run(archived);
    ASSERT_TRUE(again.errors.empty()) << again.errors[0];
    EXPECT_TRUE(server_.requests().empty());

    const std::map<std::string, std::string> expected = documentsBelow(folder_ / "direct");
    const std::map<std::string, std::string> rendered = documentsBelow(folder_ / "again");
    ASSERT_EQ(rendered.size(), expected.size());
    EXPECT_EQ(expected.size(), 4u * 2);  // two parts of each format: the third and the fifth message
    for (const auto& [file, content] : expected) {
        ASSERT_TRUE(rendered.contains(file)) << file;
        // The archive and the direct documents come from different fetches, so signed attachment
        // addresses may differ while everything else must not.
        EXPECT_TRUE(withoutSignatures(rendered.at(file)) == withoutSignatures(content)) << file;
    }
}

// Turns the archive into a first-version one by dropping the objects table and setting version 1.
// A text export from it must still match. Then a new archive run on the same folder must bring it
// up to ARCHIVE_VERSION and refill objects.
TEST_F(ExportFromArchiveTest, AnArchiveOfTheFirstVersionGivesItsMessagesAndIsBroughtUpToDate) {
    ASSERT_TRUE(run(options("direct/", {FormatId::Archive, FormatId::Text})).errors.empty());
    {
        archive::Database database(folder_ / "direct/archive.sqlite", archive::Database::Mode::ReadWrite,
                                   std::chrono::milliseconds{1000});
        database.execute("DROP TABLE objects; UPDATE schema_version SET version = 1");
    }
    // Without the records beside the messages, a plain document is still the same.
    server_.clearRequests();
    const ExportResult again = run(fromArchive(options("", {FormatId::Text}), "direct", "again/"));
    ASSERT_TRUE(again.errors.empty()) << again.errors[0];
    EXPECT_TRUE(server_.requests().empty());
    // Both folders hold only the text document once the archive files are skipped, so the whole
    // maps are compared.
    EXPECT_EQ(documentsBelow(folder_ / "again"), documentsBelow(folder_ / "direct"));

    // Exporting into the same folder again reopens the old archive for writing, which upgrades it.
    ASSERT_TRUE(run(options("direct/", {FormatId::Archive})).errors.empty());
    auto database = archive::openArchiveForReading(folder_ / "direct/archive.sqlite");
    archive::Statement version(*database, "SELECT version FROM schema_version");
    ASSERT_TRUE(version.step());
    EXPECT_EQ(version.integer(0), archive::ARCHIVE_VERSION);
    version.step();
    archive::Statement objects(*database, "SELECT count(*) FROM objects WHERE kind = 'member'");
    ASSERT_TRUE(objects.step());
    // Two member objects are stored again from this run's world, which proves the upgrade
    // recreated the dropped table.
    EXPECT_EQ(objects.integer(0), 2);
    objects.step();
}

// Checks which archive rows selectArchiveChannels picks for each scope, selection and thread
// setting, and which ids it reports missing.
TEST(ArchiveChannelSelection, NarrowsTheArchivesChannelsAsACatalogueIsNarrowed) {
    // Every row names its guild "Guild" and its channel "c" plus its id, so names never decide the
    // selection.
    const auto row = [](std::string id, std::string guild, std::optional<std::string> parent, int type) {
        return archive::ArchivedChannelRow{id,       guild,        "Guild", std::move(parent), type,
                                           "c" + id, std::nullopt, 0,       std::nullopt};
    };
    // Channels 301 and 302 sit under 300 in guild 200; 303 has parent 301; 400 is in guild "0"
    // with no parent.
    const std::vector<archive::ArchivedChannelRow> rows = {
        row("301", "200", "300", 0), row("302", "200", "300", 0), row("303", "200", "301", 11),
        row("400", "0", {}, 1)};
    struct Case {
        std::string name;
        std::string scope;
        std::vector<std::string> selected;
        discord::ThreadInclusion threads;
        std::vector<std::string> expected;
    };
    using discord::ThreadInclusion;
    // Selecting 300 picks the channels under it, and 303 joins 301 only when threads are included.
    // The "guild" scope takes guild 200. With includeDms false, "all" leaves out 400 while "dm"
    // takes only it.
    for (const Case& c :
         {Case{"nothing chosen", "channels", {}, ThreadInclusion::None, {"301", "302", "303", "400"}},
          Case{"a channel", "channels", {"301"}, ThreadInclusion::None, {"301"}},
          Case{"with its threads", "channels", {"301"}, ThreadInclusion::All, {"301", "303"}},
          Case{"a category", "channels", {"300"}, ThreadInclusion::None, {"301", "302"}},
          Case{"a guild", "guild", {}, ThreadInclusion::None, {"301", "302"}},
          Case{"a guild with threads", "guild", {}, ThreadInclusion::Active, {"301", "302", "303"}},
          Case{"direct messages", "dm", {}, ThreadInclusion::None, {"400"}},
          Case{"all but direct messages", "all", {}, ThreadInclusion::None, {"301", "302", "303"}}}) {
        discord::ExportScope scope;
        scope.scope = c.scope;
        scope.guildId = "200";
        scope.includeDms = false;
        std::vector<discord::ChannelRecord> selected;
        for (const std::string& id : c.selected) {
            selected.push_back(record(id, ""));
        }
        const ArchiveChannels chosen = selectArchiveChannels(rows, selected, scope, c.threads);
        std::vector<std::string> ids;
        for (const discord::ChannelRecord& channel : chosen.channels) {
            ids.push_back(channel.id);
        }
        EXPECT_EQ(ids, c.expected) << c.name;
        EXPECT_TRUE(chosen.missingIds.empty()) << c.name;
    }
    // With no scope or selection all four rows are chosen, 400 last; its guild name is given as
    // Direct Messages although its row says "Guild".
    const discord::ChannelRecord dm =
        selectArchiveChannels(rows, {}, {}, ThreadInclusion::None).channels.back();
    EXPECT_EQ(dm.guildName, "Direct Messages");
    discord::ExportScope typed;
    // Typed ids are space-separated; 301 exists, so only the unknown id is reported missing.
    typed.manualChannelIds = "301 999999999999999999";
    EXPECT_EQ(selectArchiveChannels(rows, {}, typed, ThreadInclusion::None).missingIds,
              std::vector<std::string>{"999999999999999999"});
}

// Each case must produce exactly one error with the expected id, no output folder and no request.
// The archive was written for 301 and 303 only, so 302 is not in it. The second case names the
// archive file itself instead of its folder.
TEST_F(ExportFromArchiveTest, RefusesWhatItCannotRead) {
    ASSERT_TRUE(run(options("archived/", {FormatId::Archive})).errors.empty());
    std::filesystem::create_directories(folder_ / "other");
    std::ofstream(folder_ / "other/archive.sqlite") << "notes";
    struct Case {
        std::string archive;
        std::string selected;
        std::string typed;
        std::string error;
    };
    for (const Case& c :
         {Case{"archived", "302", "", "runner.notInArchive"},
          Case{"archived/archive.sqlite", "", "999999999999999999", "runner.notInArchive"},
          Case{"other", "", "", "archive.notAnArchive"}, Case{"nowhere", "", "", "archive.missing"}}) {
        ExportOptions o = fromArchive(options("", {FormatId::Text}), c.archive, "out/");
        if (!c.selected.empty()) {
            o.selectedChannels = {record(c.selected, "quiet")};
        }
        o.scope.manualChannelIds = c.typed;
        server_.clearRequests();
        const ExportResult result = run(o);
        ASSERT_EQ(result.errors.size(), 1u) << c.archive;
        EXPECT_EQ(result.errors[0].id, c.error) << c.archive;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "out")) << c.archive;
        EXPECT_TRUE(server_.requests().empty());
    }

    // A message changed by hand into something that is not JSON.
    {
        archive::Database database(folder_ / "archived/archive.sqlite", archive::Database::Mode::ReadWrite,
                                   std::chrono::milliseconds{1000});
        // '{' is not valid JSON, so reading this row fails.
        database.execute("UPDATE messages SET json = '{' WHERE content = 'fourth'");
    }
    const ExportResult damaged = run(fromArchive(options("", {FormatId::Text}), "archived", "out/"));
    ASSERT_EQ(damaged.errors.size(), 1u);
    // The archive's damage is carried as the second argument of the export error rather than as
    // the error's own id.
    EXPECT_EQ(damaged.errors[0].args.at(1).message->id, "archive.damaged");
    for (const std::string& file : filesBelow(folder_ / "out")) {
        // No output file names channel 301, which holds the damaged row.
        EXPECT_EQ(file.find("[301]"), std::string::npos) << file;  // the thread's is written
    }
}

}  // namespace
}  // namespace sw::exporter
