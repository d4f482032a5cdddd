/*
 * Tests the SQLite archive behind ArchiveStore. It covers writing channels and pages of messages,
 * replacing a stored message together with its attachments, reactions, polls and search entries,
 * and refusing files that are not archives of this version without changing them. It also covers
 * waiting a bounded time for another writer, rolling back a page the file cannot grow to hold, and
 * mapping SQLite result codes to message ids. The helpers build messages, read one integer from a
 * query, and turn a MessageError into the id it carries, so each case compares a plain string.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <boost/json.hpp>
#include <csignal>
#include <fstream>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchiveSchema.h"
#include "engine/archive/ArchiveStore.h"
#include "engine/archive/database/SqliteError.h"
#include "engine/archive/database/Statement.h"
#include "engine/messages/MessageError.h"
#include "engine/model/Parse.h"
#include "support/TestFiles.h"

namespace sw::archive {
namespace {

using sw::testing::readFile;

// Parses the JSON into the model message and keeps the raw text beside it. Every message built
// here lands in channel "20" of guild "10", the channel the first test writes. Dereferencing the
// parse result assumes the JSON parses.
ArchivedMessage archived(const std::string& json) {
    ArchivedMessage message;
    message.message = *model::parseMessage(boost::json::parse(json));
    message.json = json;
    message.channelId = "20";
    message.guildId = "10";
    return message;
}

// Runs a query that yields a single row and returns its first column as an integer. The second
// step reads past that one row, so the statement has run to its end.
std::int64_t count(Database& database, std::string_view sql) {
    Statement statement(database, sql);
    statement.step();
    const std::int64_t value = statement.integer(0);
    statement.step();
    return value;
}

// The id of the message a failure carries, or "" when the call did not fail that way.
template <typename Call>
std::string refusal(Call call) {
    // Only MessageError is caught. Any other exception propagates and fails the test, so an
    // unexpected kind of failure is never read as the empty id of success.
    try {
        call();
    } catch (const messages::MessageError& error) {
        return error.message().id;
    }
    return "";
}

class ArchiveStoreTest : public ::testing::Test {
  protected:
    const sw::testing::TemporaryFolder folder_{"archive-store"};
    // The path starts out absent; constructing an ArchiveStore on it creates the archive, which
    // the first test relies on.
    const std::filesystem::path file_ = folder_ / "archive.sqlite";
};

// The first page stores message ...001 with an attachment, a reaction and a poll. The second page
// stores it again, edited and with only the attachment. So the checks expect one attachment, no
// reactions or polls, "final" searchable and "draft" gone: dependent rows are replaced with the
// message, not added to.
TEST_F(ArchiveStoreTest, AMessageStoredAgainReplacesItsOlderCopy) {
    {
        // The store is scoped so it is destroyed before the archive is reopened for the checks.
        ArchiveStore store(file_);
        // Guild "10" carries role "11" named Red, and channel "20" has parent "30"; both are
        // checked at the end through the roles and channels tables.
        store.writeChannel({"10", "Guild", std::nullopt, {{"11", "Red", 255, 1}}},
                           {"20", "10", "30", 0, "general", "Text", 0, std::nullopt});
        store.writePage(
            {archived(R"({"id": "1000000000000000001", "type": 0, "timestamp": "2024-01-01T00:00:00Z",
            "content": "first draft", "author": {"id": "1", "username": "alice"},
            "attachments": [{"id": "5", "filename": "plan.txt", "url": "https://cdn/plan.txt"}],
            "reactions": [{"emoji": {"id": null, "name": "👍"}, "count": 2}],
            "poll": {"question": {"text": "When?"}, "answers": [{"answer_id": 1, "poll_media": {"text": "now"}}]}})")});
        // Newest first, as a reverse export pages, with a message not stored before.
        store.writePage(
            {archived(R"({"id": "1000000000000000001", "type": 0, "timestamp": "2024-01-01T00:00:00Z",
            "edited_timestamp": "2024-01-02T00:00:00Z", "content": "final text", "author": {"id": "1", "username": "alice"},
            "attachments": [{"id": "5", "filename": "plan.txt", "url": "https://cdn/plan.txt"}]})"),
             archived(R"({"id": "1000000000000000000", "type": 0, "timestamp": "2023-12-31T00:00:00Z",
            "content": "older note", "author": {"id": "1", "username": "alice"}})")});
    }
    {
        // Inserting 'integrity-check' is the FTS5 command that fails when the search index
        // disagrees with its content, so a stale entry left by the replacement would throw here.
        Database database(file_, Database::Mode::ReadWrite, std::chrono::milliseconds{0});
        EXPECT_NO_THROW(
            database.execute("INSERT INTO message_search (message_search) VALUES ('integrity-check')"));
    }
    auto database = openArchiveForReading(file_);
    // Two rows: the replaced message and the older note, which was not stored before.
    EXPECT_EQ(count(*database, "SELECT count(*) FROM messages"), 2);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM message_search WHERE message_search MATCH '\"older\"'"),
              1);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM attachments"), 1);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM reactions"), 0);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM polls"), 0);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM message_search WHERE message_search MATCH '\"final\"'"),
              1);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM message_search WHERE message_search MATCH '\"draft\"'"),
              0);
    // Only the second copy has an edited timestamp, so exactly one such row proves the newer copy
    // won.
    EXPECT_EQ(count(*database, "SELECT count(*) FROM messages WHERE edited_timestamp IS NOT NULL"), 1);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM roles WHERE guild_id = '10' AND name = 'Red'"), 1);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM channels WHERE parent_id = '30'"), 1);
}

// For each kind of bad file, both opening for writing and reading every message must fail with the
// expected id, and the file's bytes must stay as they were. Last, a missing file must be refused
// for reading without being created.
TEST_F(ArchiveStoreTest, RefusesWhatIsNotAnArchiveOfThisVersionAndLeavesItAsItWas) {
    // Steps through every row so that damage in the table pages surfaces. raiseArchiveError turns
    // whatever was thrown into the archive's MessageError for this file, whose id refusal then
    // reads.
    const auto readEveryMessage = [this] {
        auto database = openArchiveForReading(file_);
        try {
            Statement messages(*database, "SELECT json FROM messages");
            while (messages.step()) {
            }
        } catch (const std::exception& error) {
            raiseArchiveError(error, file_);
        }
    };
    // Mode::Create lets this make a plain SQLite database that is not an archive, or alter one an
    // ArchiveStore created.
    const auto sqlite = [this](std::string_view sql) {
        Database database(file_, Database::Mode::Create, std::chrono::milliseconds{0});
        database.execute(sql);
    };
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string expected;
    };
    const Case cases[] = {
        {"text file", [this] { std::ofstream(file_) << "just some notes\n"; }, "archive.notAnArchive"},
        {"another database", [&] { sqlite("CREATE TABLE notes (text TEXT)"); }, "archive.notAnArchive"},
        {"folder", [this] { std::filesystem::create_directory(file_); }, "archive.notAnArchive"},
        {"newer version",
         [&] {
             // The temporary store creates a valid archive and is destroyed at once. The version
             // is then raised one past ARCHIVE_VERSION.
             ArchiveStore{file_};
             sqlite("UPDATE schema_version SET version = " + std::to_string(ARCHIVE_VERSION + 1));
         },
         "archive.newerVersion"},
        {"damaged",
         [&] {
             {
                 ArchiveStore store(file_);
                 std::vector<ArchivedMessage> page;
                 // 200 messages of 200 characters each make the file longer than 4096 * 6 = 24576
                 // bytes; the length written below is the size minus that offset, so a smaller
                 // file would make it wrap around.
                 for (int i = 0; i < 200; ++i) {
                     page.push_back(
                         archived(R"({"id": ")" + std::to_string(1000000000000000000 + i) +
                                  R"(", "type": 0, "timestamp": "2024-01-01T00:00:00Z", "content": ")" +
                                  std::string(200, 'x') + R"("})"));
                 }
                 store.writePage(page);
             }
             // Overwrite the pages from the seventh on with noise: the tables' own pages.
             const auto size = static_cast<std::size_t>(std::filesystem::file_size(file_));
             std::fstream bytes(file_, std::ios::in | std::ios::out | std::ios::binary);
             // Starting at 24576 leaves the first six pages, header included, intact, so the file
             // still opens as SQLite and the failure is damage rather than "not an archive".
             bytes.seekp(4096 * 6);
             bytes << std::string(size - 4096 * 6, '\x5a');
         },
         "archive.damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears whatever the previous case left, whether a file or a folder.
        std::filesystem::remove_all(file_);
        c.make();
        // A folder reads as no content, so the unchanged check is skipped for it; the text file
        // and the databases are compared byte for byte.
        const std::string before = std::filesystem::is_regular_file(file_) ? readFile(file_) : "";
        // Constructing a temporary ArchiveStore is the open for writing, and it must refuse with
        // the same id as a read.
        EXPECT_EQ(refusal([&] { ArchiveStore{file_}; }), c.expected);
        // A read meets the damage where it reads, rather than checking the whole file first.
        EXPECT_EQ(refusal([&] { readEveryMessage(); }), c.expected);
        if (!before.empty()) {
            EXPECT_TRUE(readFile(file_) == before);
        }
    }
    std::filesystem::remove_all(file_);
    // A missing path is refused with archive.missing, and the next check confirms the refusal did
    // not create it.
    EXPECT_EQ(refusal([&] { openArchiveForReading(file_); }), "archive.missing");
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(ArchiveStoreTest, AnotherWriterHoldingTheArchiveIsWaitedForABoundedTime) {
    // This store waits up to 50 ms for the lock. The other connection's BEGIN IMMEDIATE holds the
    // write lock through that wait, so the first write gives up with archive.locked; after COMMIT
    // the same page writes with no failure.
    ArchiveStore store(file_, std::chrono::milliseconds{50});
    Database other(file_, Database::Mode::ReadWrite, std::chrono::milliseconds{0});
    other.execute("BEGIN IMMEDIATE");
    const ArchivedMessage message = archived(
        R"({"id": "1000000000000000001", "type": 0, "timestamp": "2024-01-01T00:00:00Z", "content": "hi"})");
    EXPECT_EQ(refusal([&] { store.writePage({message}); }), "archive.locked");
    other.execute("COMMIT");
    EXPECT_EQ(refusal([&] { store.writePage({message}); }), "");
}

// Lowers the process's file-size limit to 1000 bytes above the archive's size, so a page of 298
// messages of 2000 characters cannot fit. SIGXFSZ is ignored so going past the limit fails the
// write instead of ending the process. Both the limit and the signal are restored before the
// checks.
TEST_F(ArchiveStoreTest, AFileThatCannotGrowRollsThePageBackAndKeepsWhatCameBefore) {
    auto message = [](int i, std::size_t size, const std::string& author) {
        return archived(R"({"id": ")" + std::to_string(1000000000000000000 + i) +
                        R"(", "type": 0, "timestamp": "2024-01-01T00:00:00Z", "content": ")" +
                        std::string(size, 'y') + R"(", "author": {"id": ")" + author +
                        R"(", "username": "yara"}})");
    };
    {
        ArchiveStore store(file_);
        // This one message, by author "6", is what must survive the failed page.
        store.writePage({message(1, 10, "6")});
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        ::getrlimit(RLIMIT_FSIZE, &original);
        rlimit small = original;
        small.rlim_cur = std::filesystem::file_size(file_) + 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::vector<ArchivedMessage> page;
        // i runs from 2 to 299, giving 298 messages, all by author "7"; with the first message
        // that makes 299 at the end.
        for (int i = 2; i < 300; ++i) {
            page.push_back(message(i, 2000, "7"));
        }
        std::string failure;
        try {
            store.writePage(page);
        } catch (const messages::MessageError& error) {
            failure = error.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &original);
        std::signal(SIGXFSZ, SIG_DFL);
        // What the system said: the file may not grow (a full disk is SQLITE_FULL, see below).
        EXPECT_NE(failure.find("disk I/O error"), std::string::npos) << failure;
        {
            auto database = openArchiveForReading(file_);
            // Still only the first message: the failed page was rolled back as a whole.
            EXPECT_EQ(count(*database, "SELECT count(*) FROM messages"), 1);
        }
        // Written again once there is room, the page is there whole, its author with it.
        store.writePage(page);
    }
    auto database = openArchiveForReading(file_);
    EXPECT_EQ(count(*database, "SELECT count(*) FROM messages"), 299);
    // Author "7" appears only in the big page, so its user row exists only because the retried
    // page committed whole.
    EXPECT_EQ(count(*database, "SELECT count(*) FROM users WHERE id = '7'"), 1);
}

// Each SQLite result code maps to one message id. Codes with no archive-specific meaning, here I/O
// and constraint errors, fall back to archive.failed.
TEST(ArchiveErrors, SayWhatHappenedToTheArchive) {
    struct Case {
        int code;
        std::string expected;
    };
    const Case cases[] = {{SQLITE_FULL, "archive.diskFull"},   {SQLITE_BUSY, "archive.locked"},
                          {SQLITE_CORRUPT, "archive.damaged"}, {SQLITE_NOTADB, "archive.notAnArchive"},
                          {SQLITE_IOERR, "archive.failed"},    {SQLITE_CONSTRAINT, "archive.failed"}};
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { raiseArchiveError(SqliteError(c.code, "what SQLite said"), "a.sqlite"); }),
                  c.expected)
            << c.code;
    }
}

}  // namespace
}  // namespace sw::archive
