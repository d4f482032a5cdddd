/*
 * Runs the scrollwise-cli program as a child process against a fake server of 250 synthetic
 * messages and kills it with SIGKILL while it waits for a message page the server holds back. A
 * run with --resume must then end with exactly the files of an uninterrupted run, or for an
 * archive the same rows. The fixture replays the first run's message answers so every run sees the
 * same data, then stalls the next read. The server's request log shows when the process is stuck
 * and how many pages a resume fetches, and the state file in the output folder shows that a part
 * is waiting when the kill comes.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <boost/json.hpp>
#include <csignal>
#include <thread>

#include "../ExportWorld.h"
#include "engine/archive/ArchiveFile.h"
#include "engine/export/state/ExportStateStore.h"
#include "support/ChildProcess.h"

namespace sw::exporter {
namespace {

namespace fs = std::filesystem;
using sw::testing::ChildProcess;
using testing::filesBelow;
using testing::readFile;

// scrollwise-cli export with these arguments.
ChildProcess exportProcess(std::vector<std::string> arguments) {
    return ChildProcess(SCROLLWISE_CLI, std::move(arguments));
}

// A synthetic channel of 250 messages exported as text in parts of 100: pages of 100, 100 and 50.
class ResumeTest : public ::testing::Test {
  protected:
    ResumeTest() : server_(fake::World::synthetic(250)) {
        server_.setSignedAttachments(false);  // the same addresses on every read
        server_.start();
    }

    // Reads the fake server directly with the test token; any answer but 200 throws, which ends
    // the test.
    std::string get(const std::string& pathAndQuery) {
        httplib::Client client(server_.origin());
        const httplib::Result answer = client.Get(pathAndQuery, {{"Authorization", "user-token"}});
        if (!answer || answer->status != 200) {
            throw std::runtime_error("cannot read " + pathAndQuery);
        }
        return answer->body;
    }

    // Finds the id of the channel named general-1 in the first guild the token sees.
    std::string channelId() {
        const boost::json::value guilds = boost::json::parse(get("/api/v10/users/@me/guilds"));
        const std::string guild(guilds.at(0).at("id").as_string());
        const boost::json::value channels = boost::json::parse(get("/api/v10/guilds/" + guild + "/channels"));
        for (const boost::json::value& channel : channels.as_array()) {
            if (channel.at("name") == "general-1") {
                return std::string(channel.at("id").as_string());
            }
        }
        throw std::runtime_error("no general-1");
    }

    // The trailing slash makes the output a folder, and partition 100 splits the 250 messages into
    // three part files there.
    std::vector<std::string> exportCommand(const std::string& channel, const fs::path& out) const {
        return {"export",
                "--token",
                "user-token",
                "--discord-origin",
                server_.origin(),
                "-c",
                channel,
                "-f",
                "txt",
                "-o",
                out.string() + "/",
                "--partition",
                "100",
                "--after",
                "2023/01/01 00:00:00",
                "--before",
                "2024/01/01 00:00:00"};
    }

    std::vector<fake::LoggedRequest> messageRequests() const {
        std::vector<fake::LoggedRequest> requests;
        for (const fake::LoggedRequest& request : server_.requests()) {
            // Only the message listing counts; other reads, such as of reactions, don't end in
            // /messages.
            if (request.path.ends_with("/messages")) {
                requests.push_back(request);
            }
        }
        return requests;
    }

    // Every file of the folder but the state, with its bytes.
    static std::map<std::string, std::string> documents(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const std::string& name : filesBelow(folder)) {
            // The state file differs between runs, so only the documents are compared.
            if (name != STATE_FILE_NAME) {
                files.emplace(name, readFile(folder / name));
            }
        }
        return files;
    }

    // Every row of every table of an archive, each as its columns' texts, table by table in order.
    static std::vector<std::string> archiveRows(const fs::path& file) {
        const std::unique_ptr<archive::Database> database = archive::openArchiveForReading(file);
        std::vector<std::string> rows;
        for (const char* table : {"guilds", "channels", "users", "members", "roles", "messages",
                                  "attachments", "embeds", "reactions", "reaction_users", "polls",
                                  "poll_answers", "stickers", "objects", "message_search"}) {
            sqlite3_stmt* statement = nullptr;
            // Ordering by the first two columns makes the rows comparable between runs whatever
            // order they were stored in.
            const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY 1, 2";
            EXPECT_EQ(sqlite3_prepare_v2(database->handle(), sql.c_str(), -1, &statement, nullptr),
                      SQLITE_OK);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                std::string row = table;
                for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                    const unsigned char* text = sqlite3_column_text(statement, column);
                    // sqlite3_column_text gives a null pointer for a NULL column, written as "-".
                    row += "|" + (text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : "-");
                }
                rows.push_back(std::move(row));
            }
            sqlite3_finalize(statement);
        }
        return rows;
    }

    // The same answers as the run before, but the third page of messages never comes (the reads
    // below the listing, of reactions, are answered as ever).
    void stallAtTheThirdPage(const std::string& channel) {
        // The answers are fetched again through get before the script is installed, so they are
        // the unscripted server's answers to the same queries.
        const std::vector<fake::LoggedRequest> asked = messageRequests();
        ASSERT_GE(asked.size(), 3u);
        std::vector<fake::ScriptedResponse> answers;
        for (std::size_t i = 0; i < 3; ++i) {
            answers.push_back(fake::ScriptedResponse::answer(200, get(asked[i].path + "?" + asked[i].query)));
        }
        // The fourth message read is held for 30 seconds, long enough for the process to be killed
        // while it waits.
        answers.push_back(fake::ScriptedResponse::stalled(std::chrono::seconds(30)));
        // Clearing the log makes messageRequests count only the next run's reads.
        server_.clearRequests();
        server_.script("/api/v10/channels/" + channel + "/messages", std::move(answers), true);
    }

    // Runs the export and kills it once it waits for the fourth page of messages.
    void killWaitingForTheFourthRead(const std::vector<std::string>& command) {
        ChildProcess killed(SCROLLWISE_CLI, command);
        // Polls every 50 ms for up to 600 tries, 30 seconds in all, until the fourth read arrives.
        for (int i = 0; i < 600 && messageRequests().size() < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(messageRequests().size(), 4u);
        // The stop call is expected to report 128 plus the signal number for a process ended by
        // SIGKILL.
        EXPECT_EQ(killed.stop(SIGKILL), 128 + SIGKILL);
    }

    // Started in the fixture's constructor, so every test talks to a running server.
    fake::FakeDiscord server_;
    const sw::testing::TemporaryFolder scratch_{"resume"};
    // Initialised after scratch_ because members are initialised in declaration order.
    const fs::path folder_ = scratch_.path();
};

TEST_F(ResumeTest, AKilledRunResumedGivesTheFilesOfAnUninterruptedOne) {
    const std::string channel = channelId();
    // The uninterrupted run is the reference: three part files for 250 messages in parts of 100.
    ASSERT_EQ(exportProcess(exportCommand(channel, folder_ / "whole")).stop(0), 0);
    const std::map<std::string, std::string> whole = documents(folder_ / "whole");
    ASSERT_EQ(whole.size(), 3u);

    // The same answers again, but the third page never comes: the run is killed waiting for it,
    // with part 1 finished and part 2 half written.
    const std::vector<fake::LoggedRequest> asked = messageRequests();
    ASSERT_GE(asked.size(), 3u);
    std::vector<fake::ScriptedResponse> answers;
    // The same replay as stallAtTheThirdPage, written out here.
    for (std::size_t i = 0; i < 3; ++i) {
        answers.push_back(fake::ScriptedResponse::answer(200, get(asked[i].path + "?" + asked[i].query)));
    }
    answers.push_back(fake::ScriptedResponse::stalled(std::chrono::seconds(30)));
    server_.clearRequests();
    server_.script("/api/v10/channels/" + channel + "/messages", std::move(answers));
    {
        ChildProcess killed(SCROLLWISE_CLI, exportCommand(channel, folder_ / "killed"));
        for (int i = 0; i < 600 && messageRequests().size() < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(messageRequests().size(), 4u);
        // The third page is asked for while the second is still being written: part 1 is finished
        // once the second page's first message has been written.
        const auto partOneFinished = [&] {
            const StateReadResult written = readStateFile((folder_ / "killed").string());
            return written.status == StateStatus::Ok && written.document.outputs.size() == 1 &&
                   written.document.outputs.front().nextPart > written.document.outputs.front().published;
        };
        // Waits for the state to show a finished part not yet published before killing, so the
        // kill lands with part 1 pending.
        for (int i = 0; i < 600 && !partOneFinished(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(killed.stop(SIGKILL), 128 + SIGKILL);
    }
    const StateReadResult state = readStateFile((folder_ / "killed").string());
    ASSERT_EQ(state.status, StateStatus::Ok);
    ASSERT_EQ(state.document.outputs.size(), 1u);
    const OutputRecord& unfinished = state.document.outputs.front();
    EXPECT_FALSE(unfinished.finished);
    EXPECT_EQ(unfinished.nextPart - unfinished.published, 1u);  // part 1, waiting for the run's end
    // The pending part is on disk under its pending name, and a staging file for the half-written
    // part is recorded.
    EXPECT_TRUE(fs::exists(folder_ / "killed" / unfinished.pendingPartName(1)));
    EXPECT_FALSE(unfinished.staging.empty());

    server_.clearRequests();
    std::vector<std::string> resume = exportCommand(channel, folder_ / "killed");
    resume.push_back("--resume");
    ASSERT_EQ(exportProcess(resume).stop(0), 0);
    // The resumed folder matches the uninterrupted one file for file and byte for byte.
    EXPECT_EQ(documents(folder_ / "killed"), whole);
    // Part 1 was not fetched again: the newest message, then pages from message 101 on.
    EXPECT_EQ(messageRequests().size(), 4u);

    // Resuming a finished run writes nothing.
    server_.clearRequests();
    ASSERT_EQ(exportProcess(resume).stop(0), 0);
    EXPECT_EQ(documents(folder_ / "killed"), whole);
    // A finished state means no message listing is read at all.
    EXPECT_TRUE(messageRequests().empty());
}

TEST_F(ResumeTest, AKilledArchiveRunResumedHoldsWhatAnUninterruptedOneHolds) {
    const std::string channel = channelId();
    const auto archiveCommand = [&](const fs::path& out) {
        // The same command with the txt format replaced by archive.
        std::vector<std::string> command = exportCommand(channel, out);
        *std::find(command.begin(), command.end(), "txt") = "archive";
        return command;
    };
    ASSERT_EQ(exportProcess(archiveCommand(folder_ / "whole")).stop(0), 0);
    const std::vector<std::string> whole = archiveRows(folder_ / "whole/archive.sqlite");

    stallAtTheThirdPage(channel);
    killWaitingForTheFourthRead(archiveCommand(folder_ / "killed"));
    const std::vector<std::string> killed = archiveRows(folder_ / "killed/archive.sqlite");
    // The killed archive holds fewer rows than the whole one, so the resume has rows left to add.
    EXPECT_LT(killed.size(), whole.size());

    std::vector<std::string> resume = archiveCommand(folder_ / "killed");
    resume.push_back("--resume");
    ASSERT_EQ(exportProcess(resume).stop(0), 0);
    // Rows match the uninterrupted archive exactly, so nothing was lost or stored twice.
    EXPECT_EQ(archiveRows(folder_ / "killed/archive.sqlite"), whole);
}

}  // namespace
}  // namespace sw::exporter
