/*
 * Tests the export runner's archive format against the fake server world of ExportWorldTest. Each
 * output gets one SQLite file, and a second export or a sync adds only what is missing. An
 * unusable output fails before any message page is fetched. Each test builds ExportOptions through
 * options() and runs runExport with the fixture's api. It then inspects the written files, the
 * server's request log, and the archive's tables through rows().
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "../export/ExportWorld.h"
#include "engine/archive/ArchiveFile.h"
#include "engine/archive/database/Statement.h"
#include "engine/export/ExportRunner.h"

namespace sw::exporter {
namespace {

using namespace testing;

// The rows a query answers, each row's columns joined by "|" (NULL as "-").
std::vector<std::string> rows(archive::Database& database, std::string_view sql, int columns) {
    // The caller passes the column count. Each step yields one row, and NULL prints as "-" so it
    // cannot be mistaken for empty text.
    archive::Statement statement(database, sql);
    std::vector<std::string> out;
    while (statement.step()) {
        std::string row;
        for (int i = 0; i < columns; ++i) {
            // The separator goes only between columns: three columns give "a|b|c".
            row += (i ? "|" : "") + (statement.isNull(i) ? std::string("-") : statement.text(i));
        }
        out.push_back(row);
    }
    return out;
}

// The export world with an id of its own for the thread's message (it shares one with a message
// of general, which Discord's ids never do).
std::string worldOfUniqueIds() {
    std::string world = exportWorld();
    // The first M2 after the thread's message list is the thread's copy, so general's message
    // keeps M2 and only the thread's gets the new id.
    const std::size_t thread = world.find("\"303\": [{\"id\": \"");
    world.replace(world.find(M2, thread), std::string(M2).size(), "1191169417543680001");
    return world;
}

// What differs from one run to the next: the signed attachment addresses ("?ex=…&is=…&hm=…&").
std::string withoutSignatures(std::string document) {
    for (std::size_t at = document.find("?ex="); at != std::string::npos; at = document.find("?ex=", at)) {
        // An address ends at the first quote, newline, comma, space or "<". The search resumes at
        // the same position because the erased text is gone; with no terminator, the rest of the
        // document is cut.
        document.erase(at, document.find_first_of("\"\n, <", at) - at);
    }
    return document;
}

class ArchiveExportTest : public ExportWorldTest {
  protected:
    ArchiveExportTest() : ExportWorldTest(worldOfUniqueIds()) {}

    // Both channels are listed and selected. The thread (303) gets parentId 301, which the
    // channels table shows as parent_id 301 and category_name general. The window spans one day.
    ExportOptions options(std::string outputPath, std::vector<FormatId> formats) const {
        ExportOptions o;
        o.token = "user-token";
        o.allChannels = {record("301", "general"), record("303", "a thread", 11)};
        o.selectedChannels = {record("301", "general"), record("303", "a thread", 11)};
        o.selectedChannels[1].parentId = "301";
        o.outputPath = (folder_ / outputPath).string();
        o.after = "2024/01/01 00:00:00";
        o.before = "2024/01/02 00:00:00";
        o.formats = std::move(formats);
        return o;
    }

    ExportResult run(const ExportOptions& o) { return runExport(o, {api_, nullptr}); }
};

TEST_F(ArchiveExportTest, EveryChannelOfAnOutputGoesIntoOneArchive) {
    const ExportResult result = run(options("out/", {FormatId::Archive}));
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    EXPECT_EQ(result.files, std::vector<std::string>{(folder_ / "out/archive.sqlite").string()});
    EXPECT_EQ(filesBelow(folder_), std::vector<std::string>{"out/archive.sqlite"});
    // 6 is the five messages of general plus the thread's one.
    EXPECT_EQ(result.count, 6u);

    // Exported again: the messages replace their copies.
    ASSERT_TRUE(run(options("out/", {FormatId::Archive})).errors.empty());

    auto database = archive::openArchiveForReading(folder_ / "out/archive.sqlite");
    EXPECT_EQ(rows(*database, "SELECT id, name FROM guilds", 2), std::vector<std::string>{"200|Guild"});
    EXPECT_EQ(rows(*database, "SELECT id, parent_id, name, category_name FROM channels ORDER BY id", 4),
              (std::vector<std::string>{"301|300|general|Text", "303|301|a thread|general"}));
    // After the second export, counts are still 5 and 1, so stored messages are replaced by id
    // rather than added again.
    EXPECT_EQ(rows(*database, "SELECT channel_id, count(*) FROM messages GROUP BY channel_id", 2),
              (std::vector<std::string>{"301|5", "303|1"}));
    EXPECT_EQ(rows(*database, "SELECT user_id, nick, roles FROM members ORDER BY user_id", 3),
              (std::vector<std::string>{"100|Ally|[\"201\"]", "101|Bobster|[]"}));
    EXPECT_EQ(rows(*database, "SELECT count(*) FROM roles WHERE guild_id = '200'", 1),
              std::vector<std::string>{"2"});
    // Without downloads, every attachment has a NULL local path, shown as "-".
    EXPECT_EQ(rows(*database, "SELECT filename, local_path FROM attachments ORDER BY position", 2),
              (std::vector<std::string>{"cat.png|-", "gone.png|-"}));

    // Discord's object as the server sent it.
    const std::vector<std::string> json =
        rows(*database, "SELECT json FROM messages WHERE content LIKE 'third%'", 1);
    ASSERT_EQ(json.size(), 1u);
    // The stored column holds the whole server object, including fields such as mentions'
    // global_name.
    const boost::json::object stored = boost::json::parse(json[0]).as_object();
    EXPECT_EQ(stored.at("content"), "third <@101> and <@101>");
    EXPECT_EQ(stored.at("mentions").at(0).at("global_name"), "Bobby");
    EXPECT_EQ(stored.at("author").at("username"), "alice");
}

TEST_F(ArchiveExportTest, BesideADocumentFromOneFetchWithTheStoredMediaFiles) {
    ExportOptions both = options("together/", {FormatId::HtmlDark, FormatId::Archive});
    both.selectedChannels.pop_back();
    both.downloadAssets = true;
    // One run writes the HTML document and the archive from a single fetch of general's pages.
    const ExportResult together = run(both);
    ASSERT_TRUE(together.errors.empty()) << together.errors[0];
    const std::size_t pageReads = requestsTo("/channels/301/messages");

    ExportOptions html = both;
    html.formats = {FormatId::HtmlDark};
    html.outputPath = (folder_ / "alone/").string();
    server_.clearRequests();
    ASSERT_TRUE(run(html).errors.empty());
    // An HTML-only export reads as many pages as the combined run did, so the combined run fetched
    // each page only once and used it for both outputs.
    EXPECT_EQ(requestsTo("/channels/301/messages"), pageReads);

    const std::string name = "Guild - Text - general [301] (2024-01-01 to 2024-01-02).html";
    EXPECT_TRUE(withoutSignatures(readFile(folder_ / "together" / name)) ==
                withoutSignatures(readFile(folder_ / "alone" / name)));
    auto database = archive::openArchiveForReading(folder_ / "together/archive.sqlite");
    const std::vector<std::string> files =
        rows(*database, "SELECT filename, local_path FROM attachments ORDER BY position", 2);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1], "gone.png|-");  // not downloaded: only its address
    // The downloaded file's path is stored relative to the output folder.
    const std::string stored = files[0].substr(files[0].find('|') + 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "together" / stored)) << stored;
}

TEST_F(ArchiveExportTest, ASyncGoesOnFromTheNewestStoredMessageOfEachChannel) {
    ExportOptions first = options("out/", {FormatId::Archive});
    first.selectedChannels.pop_back();
    // Up to 00:03:30 only three messages fall in range, so the first run stores them.
    first.before = "2024/01/01 00:03:30";  // the first three messages
    ASSERT_TRUE(run(first).errors.empty());

    ExportOptions sync = first;
    sync.before = "2024/01/02 00:00:00";
    sync.sync = true;
    server_.clearRequests();
    const ExportResult added = run(sync);
    ASSERT_TRUE(added.errors.empty()) << added.errors[0];
    EXPECT_EQ(added.count, 2u);
    std::vector<std::string> pages;
    for (const auto& request : server_.requests()) {
        if (request.path.ends_with("/channels/301/messages") && request.query.starts_with("limit=100")) {
            pages.push_back(request.query);
        }
    }
    // The sync asks only for messages after the newest stored one, M3, in a single request, and
    // adds the remaining two.
    EXPECT_EQ(pages, std::vector<std::string>{"limit=100&after=" + std::string(M3)});

    const ExportResult again = run(sync);
    EXPECT_EQ(again.count, 0u);
    // A sync with nothing new adds no messages and lists general as up to date; the archive still
    // holds 5.
    EXPECT_EQ(again.upToDate, std::vector<std::string>{"general"});
    auto database = archive::openArchiveForReading(folder_ / "out/archive.sqlite");
    EXPECT_EQ(rows(*database, "SELECT count(*) FROM messages", 1), std::vector<std::string>{"5"});
}

TEST_F(ArchiveExportTest, AFileOutputMustBeAnSqliteFile) {
    ExportOptions named = options("out/everything.sqlite", {FormatId::Archive});
    const ExportResult result = run(named);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    // An output path ending in .sqlite is used as the archive's own file name.
    EXPECT_EQ(filesBelow(folder_), std::vector<std::string>{"out/everything.sqlite"});

    // Beside a document, a fixed file name takes the archive's extension.
    ExportOptions both = options("pair/chat.html", {FormatId::HtmlDark, FormatId::Archive});
    both.selectedChannels.pop_back();
    ASSERT_TRUE(run(both).errors.empty());
    // With chat.html fixed, the archive becomes chat.sqlite beside it, together with the runner's
    // state file.
    EXPECT_EQ(filesBelow(folder_ / "pair"),
              (std::vector<std::string>{".scrollwise-state.json", "chat.html", "chat.sqlite"}));

    server_.clearRequests();
    const ExportResult refused = run(options("other/notes.txt", {FormatId::Archive}));
    // Any other extension is refused with one error per channel. Nothing is created and no message
    // page is requested.
    ASSERT_EQ(refused.errors.size(), 2u);
    EXPECT_EQ(refused.errors[0].args.at(1).message->id, "runner.archiveFileName");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "other"));
    EXPECT_EQ(requestsTo("/messages"), 0u);
}

TEST_F(ArchiveExportTest, AnArchiveThatCannotBeUsedFailsItsChannelsWithItsReason) {
    std::filesystem::create_directories(folder_ / "out");
    std::ofstream(folder_ / "out/archive.sqlite") << "notes";
    const ExportResult result = run(options("out/", {FormatId::Archive, FormatId::Text}));
    ASSERT_EQ(result.errors.size(), 2u);
    // An existing file that is not an archive fails both channels with its reason and keeps its
    // bytes. No page is fetched, even for the Text format.
    EXPECT_EQ(result.errors[0].args.at(1).message->id, "archive.notAnArchive");
    EXPECT_EQ(readFile(folder_ / "out/archive.sqlite"), "notes");
    EXPECT_EQ(requestsTo("/messages"), 0u);
}

}  // namespace
}  // namespace sw::exporter
