/*
 * Runs the export commands end to end on ExportWorldTest's fake server and temporary folder. The
 * tests cover results and progress events, several formats, refusal of unknown formats, the output
 * folder's recorded state and sync, cancelling during a rate-limit wait, and rate limits shared
 * between sign-in and export. The fixture adds a temporary home that holds the log file, a fake
 * platform, an in-memory secret store and an event recorder. It builds the command table over the
 * inherited HTTP client and API endpoints. options() builds the page's option object for one
 * selected channel, with the output path placed under the test folder.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AppTestEnvironment.h"
#include "app/commands/ExportCommands.h"
#include "export/ExportWorld.h"

namespace sw::app {
namespace {

namespace json = boost::json;
using namespace sw::exporter::testing;

// The mutex guards events against concurrent emit calls; tests read events only after dispatch has
// returned.
class RecordingEvents : public EventSink {
  public:
    void emit(std::string_view event, const json::value& payload) override {
        std::lock_guard lock(mutex_);
        events.emplace_back(std::string(event), payload);
    }
    std::vector<std::pair<std::string, json::value>> events;

  private:
    std::mutex mutex_;
};

class ExportCommandsTest : public ExportWorldTest {
  protected:
    // %C in the path becomes the channel name, so "out/%C.csv" gives out/general.csv. The window
    // covers one day in "YYYY/MM/DD hh:mm:ss" text, and parallelLimit is given as text, as the
    // page sends it.
    json::object options(std::string outputPath) const {
        json::object general{{"id", "301"},         {"name", "general"},    {"type", 0},
                             {"parentId", "300"},   {"parentName", "Text"}, {"guildId", "200"},
                             {"guildName", "Guild"}};
        return json::object{{"token", "user-token"},
                            {"tokenType", "user"},
                            {"allChannels", json::array{general}},
                            {"selectedChannels", json::array{general}},
                            {"format", "CSV"},
                            {"outputPath", (folder_ / outputPath).string()},
                            {"after", "2024/01/01 00:00:00"},
                            {"before", "2024/01/02 00:00:00"},
                            {"parallelLimit", "2"},
                            {"scope", json::object{{"scope", "channels"}, {"manualChannelIds", ""}}}};
    }

    // Members are initialised in declaration order, so services_ must follow the fields it refers
    // to, and table_ must follow services_.
    testing::TemporaryHome home_;
    testing::FakePlatform platform_;
    testing::MemorySecretStore secrets_;
    RecordingEvents events_;
    AppServices services_{http_, platform_, secrets_, events_, api_->endpoints};
    CommandTable table_ = buildCommandTable(services_);
};

// The count of 5 comes from the fake world's data for general in this window, and the last
// progress event reports 100 percent with both its written label and its catalogue entry.
TEST_F(ExportCommandsTest, RunsAnExportAndReportsProgress) {
    const CommandResult result =
        table_.dispatch("export_run", json::object{{"options", options("out/%C.csv")}});
    ASSERT_TRUE(result.ok()) << result.error();
    const json::object& answer = result.value().as_object();
    EXPECT_EQ(answer.at("count").as_uint64(), 5u);
    EXPECT_EQ(answer.at("files").as_array(), (json::array{(folder_ / "out/general.csv").string()}));
    EXPECT_TRUE(answer.at("errors").as_array().empty());
    EXPECT_FALSE(answer.at("cancelled").as_bool());
    ASSERT_FALSE(events_.events.empty());
    EXPECT_EQ(events_.events.back().first, "export_progress");
    EXPECT_EQ(events_.events.back().second.at("percent").as_double(), 100.0);
    EXPECT_EQ(events_.events.back().second.at("label").as_string(), "正在导出 general");
    EXPECT_EQ(events_.events.back().second.at("labelEntry"),
              json::parse(R"({"id":"runner.exporting","args":{"channel":"general"}})"));
}

// The duplicate CSV collapses: the channel lists one file for each distinct format in the order
// they first appear, and the JSON file takes a .json extension even though the template ends in
// .csv.
TEST_F(ExportCommandsTest, SeveralFormatsAnswerTheirFilesByFormat) {
    json::object several = options("out/%C.csv");
    several["formats"] = json::array{"CSV", "JSON", "CSV"};
    const CommandResult result = table_.dispatch("export_run", json::object{{"options", several}});
    ASSERT_TRUE(result.ok()) << result.error();
    const json::object& channel = result.value().at("results").as_array().at(0).as_object();
    const std::string csvFile = (folder_ / "out/general.csv").string();
    const std::string jsonFile = (folder_ / "out/general.json").string();
    EXPECT_EQ(channel.at("filePaths").as_array(), (json::array{csvFile, jsonFile}));
    EXPECT_EQ(channel.at("formats").as_array(),
              (json::array{json::object{{"format", "CSV"}, {"filePaths", json::array{csvFile}}},
                           json::object{{"format", "JSON"}, {"filePaths", json::array{jsonFile}}}}));
}

// An unknown format does not fail the command; the refusal appears in errors and errorEntries and
// is logged in English, and no request is sent and no file is written.
TEST_F(ExportCommandsTest, AnUnknownFormatIsRefusedBeforeAnyRequest) {
    json::object unknown = options("out/%C.csv");
    unknown["formats"] = json::array{"CSV", "PDF"};
    const CommandResult result = table_.dispatch("export_run", json::object{{"options", unknown}});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().at("errors").as_array(), json::array{"未知的导出格式：PDF"});
    EXPECT_EQ(result.value().at("errorEntries"),
              json::parse(R"([{"id":"runner.unknownFormat","args":{"format":"PDF"}}])"));
    EXPECT_EQ(testing::readFile(home_.logFile()),
              "[error] runner.unknownFormat: Unknown export format: PDF\n");
    EXPECT_TRUE(result.value().at("files").as_array().empty());
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(filesBelow(folder_).empty());
}

// export_state reports the template's parent folder, how many channels are recorded there and
// which runs are unfinished; a sync with nothing new lists general as up to date and writes no
// file.
TEST_F(ExportCommandsTest, TheOutputFolderStateOffersResumeAndASyncAddsNothingWhenUpToDate) {
    const auto folderState = [this] {
        const CommandResult state =
            table_.dispatch("export_state", json::object{{"outputPath", (folder_ / "out/%C.csv").string()}});
        EXPECT_TRUE(state.ok()) << state.error();
        return state.value().as_object();
    };
    EXPECT_EQ(folderState().at("recorded").as_uint64(), 0u);

    ASSERT_TRUE(table_.dispatch("export_run", json::object{{"options", options("out/%C.csv")}}).ok());
    json::object state = folderState();
    EXPECT_EQ(state.at("folder").as_string(), (folder_ / "out").string());
    EXPECT_EQ(state.at("recorded").as_uint64(), 1u);
    EXPECT_TRUE(state.at("unfinished").as_array().empty());

    json::object sync = options("out/%C.csv");
    sync["sync"] = true;
    const CommandResult synced = table_.dispatch("export_run", json::object{{"options", sync}});
    ASSERT_TRUE(synced.ok()) << synced.error();
    EXPECT_EQ(synced.value().at("upToDate").as_array(), json::array{"general"});
    EXPECT_TRUE(synced.value().at("files").as_array().empty());

    // A run stopped part-way is offered for resuming.
    const std::filesystem::path statePath = folder_ / "out/.scrollwise-state.json";
    std::string text = readFile(statePath);
    // The 15 characters of "finished":true are replaced so that the recorded run looks stopped
    // part-way.
    text.replace(text.find("\"finished\":true"), 15, "\"finished\":false");
    std::ofstream(statePath) << text;
    EXPECT_EQ(folderState().at("unfinished").as_array(), json::array{"general"});
}

TEST_F(ExportCommandsTest, CancelStopsAWaitingExportAndKeepsNoFile) {
    // The first request to the channel's messages gets an empty page and the next gets a 429
    // asking for a 30 second wait.
    server_.script("/api/v10/channels/301/messages",
                   {fake::ScriptedResponse::answer(200, "[]"),
                    fake::ScriptedResponse::answer(429, R"({"retry_after": 30, "global": false})",
                                                   {{"Retry-After", "30"}})});
    std::optional<CommandResult> result;
    std::thread run([&] {
        result = table_.dispatch("export_run", json::object{{"options", options("out/%C.csv")}});
    });
    // The pause gives the run time to reach the wait before export_cancel is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto cancelled = std::chrono::steady_clock::now();
    EXPECT_TRUE(table_.dispatch("export_cancel", json::object{}).ok());
    run.join();
    // The join finishing well inside one second shows that cancelling cut the 30 second wait
    // short.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
    ASSERT_TRUE(result && result->ok());
    EXPECT_TRUE(result->value().at("cancelled").as_bool());
    EXPECT_EQ(result->value().at("cancelledChannels").as_array(), json::array{"general"});
    // A cancelled run is still a successful command: it reports cancelled and the channel it
    // stopped, and it leaves no file behind.
    EXPECT_TRUE(filesBelow(folder_).empty());
}

TEST_F(ExportCommandsTest, SignInAndExportShareTheTokensLimits) {
    // One request per route and window: the sign-in's read of the guild's channels leaves that
    // bucket empty, and the export of the guild, which is not in its catalogue, reads it again.
    fake::RateLimitConfig limits;
    // One request per route in each window of 0.3 seconds.
    limits.enabled = true;
    limits.limit = 1;
    limits.resetAfterSeconds = 0.3;
    server_.setRateLimits(limits);
    ASSERT_TRUE(table_.dispatch("discord_connect", json::object{{"token", "user-token"}}).ok());
    json::object o = options("out/%C.csv");
    // With no known channels and a guild scope, the export has to read the guild's channel list
    // itself.
    o["allChannels"] = json::array{};
    o["scope"] = json::object{{"scope", "guild"}, {"guildId", "200"}};

    const CommandResult result = table_.dispatch("export_run", json::object{{"options", o}});

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().at("count").as_uint64(), 5u);
    EXPECT_TRUE(result.value().at("errors").as_array().empty());
    // Every logged request is checked, so any request that went over the limit would show up as a
    // 429.
    for (const fake::LoggedRequest& request : server_.requests()) {
        EXPECT_NE(request.status, 429) << request.path;
    }
}

}  // namespace
}  // namespace sw::app
