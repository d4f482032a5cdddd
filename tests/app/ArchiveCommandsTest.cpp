/*
 * Tests the archive commands end to end. The fixture first runs a real export_run against the
 * server the ExportWorldTest base provides, writing HTML documents and the archive into `out_`.
 * Each test then dispatches archive_* commands through the same command table. It checks their
 * JSON answers, error message ids, the pages handed to FakePlatform and the events RecordingEvents
 * captured.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "AppTestEnvironment.h"
#include "app/commands/ArchiveCommands.h"
#include "export/ExportWorld.h"

namespace sw::app {
namespace {

namespace json = boost::json;
using namespace sw::exporter::testing;

// Keeps every emitted event in arrival order. The lock serialises `emit` calls, so events from
// several threads cannot corrupt the list.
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

// A channel entry in the form the export options list them. Every entry falls under category 300
// "Text" of guild 200 "Guild", which the channel tree assertions later read back.
json::object channelOption(const char* id, const char* name, int type) {
    return json::object{{"id", id},
                        {"name", name},
                        {"type", type},
                        {"parentId", "300"},
                        {"parentName", "Text"},
                        {"guildId", "200"},
                        {"guildName", "Guild"}};
}

// An export folder holding the HTML documents of general (two messages a part) and of its
// thread, and the archive of both, as the export command writes them.
class ArchiveCommandsTest : public ExportWorldTest {
  protected:
    // `partitionMode` "count" with `partitionValue` "2" splits each channel's document every two
    // messages, which the part-number check relies on. Requesting both "HTML (Dark)" and "Archive"
    // writes the documents and the archive side by side.
    ArchiveCommandsTest() {
        const json::array channels{channelOption("301", "general", 0), channelOption("303", "a thread", 11)};
        const json::object options{{"token", "user-token"},
                                   {"tokenType", "user"},
                                   {"allChannels", channels},
                                   {"selectedChannels", channels},
                                   {"format", "HTML (Dark)"},
                                   {"formats", json::array{"HTML (Dark)", "Archive"}},
                                   {"outputPath", out_.string() + "/"},
                                   {"after", "2024/01/01 00:00:00"},
                                   {"before", "2024/01/02 00:00:00"},
                                   {"partitionMode", "count"},
                                   {"partitionValue", "2"},
                                   {"scope", json::object{{"scope", "channels"}, {"manualChannelIds", ""}}}};
        // The export must succeed with an empty errors list. Otherwise every later expectation
        // would fail for a reason unrelated to the archive commands.
        const CommandResult exported = table_.dispatch("export_run", json::object{{"options", options}});
        EXPECT_TRUE(exported.ok()) << exported.error();
        EXPECT_TRUE(exported.value().at("errors").as_array().empty()) << json::serialize(exported.value());
    }

    CommandResult call(std::string_view name, json::object args) const { return table_.dispatch(name, args); }

    // Points every search at this export's archive. On a failed call it records the failure and
    // returns an empty object, and the following `hitIds` then throws from `at("hits")`.
    json::object search(json::object args) const {
        args["path"] = out_.string();
        const CommandResult result = call("archive_search", args);
        EXPECT_TRUE(result.ok()) << result.error();
        return result.ok() ? result.value().as_object() : json::object{};
    }

    // Keeps ids in the order the command returned them, so comparisons also check ordering.
    static std::vector<std::string> hitIds(const json::object& answer) {
        std::vector<std::string> ids;
        for (const json::value& hit : answer.at("hits").as_array()) {
            ids.emplace_back(hit.at("id").as_string());
        }
        return ids;
    }

    const std::filesystem::path out_ = folder_ / "out";
    // Redirects HOME, so settings and state written by the commands land in a temporary folder.
    testing::TemporaryHome home_;
    testing::FakePlatform platform_;
    testing::MemorySecretStore secrets_;
    RecordingEvents events_;
    // `api_->endpoints` points the commands at the base's server. The fakes are declared before
    // `services_`, and `services_` before `table_`, because members are built in declaration
    // order.
    AppServices services_{http_, platform_, secrets_, events_, api_->endpoints};
    CommandTable table_ = buildCommandTable(services_);
};

// `archive_open` must accept either the export folder or the archive file itself. Both forms
// resolve to the same file and folder paths.
TEST_F(ArchiveCommandsTest, OpensTheFolderOrTheFileAndAnswersTheChannelTree) {
    for (const std::filesystem::path& path : {out_, out_ / "archive.sqlite"}) {
        const CommandResult result = call("archive_open", {{"path", path.string()}});
        ASSERT_TRUE(result.ok()) << result.error();
        const json::object& tree = result.value().as_object();
        EXPECT_EQ(tree.at("file").as_string(), (out_ / "archive.sqlite").string());
        EXPECT_EQ(tree.at("folder").as_string(), out_.string());
        EXPECT_EQ(tree.at("messageCount").as_int64(), 5);
        ASSERT_EQ(tree.at("guilds").as_array().size(), 1u);
        const json::object& guild = tree.at("guilds").at(0).as_object();
        EXPECT_EQ(guild.at("name").as_string(), "Guild");
        EXPECT_EQ(guild.at("messageCount").as_int64(), 5);
        ASSERT_EQ(guild.at("categories").as_array().size(), 1u);
        const json::object& category = guild.at("categories").at(0).as_object();
        EXPECT_EQ(category.at("id"), json::value("300"));
        EXPECT_EQ(category.at("name").as_string(), "Text");
        // The thread's one message has the id of one of general's, which the archive keeps once.
        const json::value general = json::parse(R"({"id":"301","type":0,"name":"general","messageCount":5,
            "firstTimestamp":"2024-01-01T00:01:00.000000+00:00","lastTimestamp":"2024-01-01T00:05:00.000000+00:00",
            "threads":[{"id":"303","type":11,"name":"a thread","messageCount":0,
                        "firstTimestamp":null,"lastTimestamp":null,"threads":[]}]})");
        // Compares general's whole entry at once, so ids, counts, timestamps and the nested thread
        // are checked together.
        EXPECT_EQ(category.at("channels"), json::array{general}) << json::serialize(category.at("channels"));
    }
}

// Three ways a path fails: a file that is not a database, a folder with no archive, and a path
// that does not exist. Both commands must report the archive's own message id, not a generic
// error.
TEST_F(ArchiveCommandsTest, RefusesWhatIsNotAUsableArchiveInTheArchivesWords) {
    testing::writeFile(folder_ / "notes.sqlite", "these are notes, not a database");
    std::filesystem::create_directories(folder_ / "empty");
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {folder_ / "notes.sqlite", "archive.notAnArchive"},
        {folder_ / "empty", "archive.missing"},
        {folder_ / "gone.sqlite", "archive.missing"},
    };
    for (const auto& [path, id] : cases) {
        for (const char* command : {"archive_open", "archive_search"}) {
            const CommandResult result = call(command, {{"path", path.string()}, {"query", "x"}});
            ASSERT_FALSE(result.ok()) << command << " " << path;
            ASSERT_TRUE(result.errorMessage()) << command << " " << path;
            EXPECT_EQ(result.errorMessage()->id, id) << command << " " << path;
        }
    }
    // Checking the file must leave its bytes unchanged.
    EXPECT_EQ(testing::readFile(folder_ / "notes.sqlite"), "these are notes, not a database");
}

TEST_F(ArchiveCommandsTest, SearchesWithTheFilterLanguageNarrowedToChannelsAndGuilds) {
    const json::object fourth = search({{"query", "fourth"}});
    ASSERT_EQ(hitIds(fourth), std::vector<std::string>{M4});
    const json::object& hit = fourth.at("hits").at(0).as_object();
    EXPECT_EQ(hit.at("text").as_string(), "fourth");
    EXPECT_EQ(hit.at("authorName").as_string(), "Bobster");
    EXPECT_EQ(hit.at("channelName").as_string(), "general");
    EXPECT_EQ(hit.at("guildName").as_string(), "Guild");
    EXPECT_EQ(hit.at("timestamp").as_string(), "2024-01-01T00:04:00.000000+00:00");
    EXPECT_EQ(fourth.at("words"), (json::array{"fourth"}));

    // With `limit` 2 the first two of the three alice hits remain, in the same order.
    EXPECT_EQ(hitIds(search({{"query", "from:alice"}})), (std::vector<std::string>{M5, M3, M1}));
    EXPECT_EQ(hitIds(search({{"query", "from:alice"}, {"channelIds", json::array{"301"}}, {"limit", 2}})),
              (std::vector<std::string>{M5, M3}));
    EXPECT_EQ(hitIds(search({{"query", "from:bob"}, {"guildIds", json::array{"200"}}})),
              (std::vector<std::string>{M4, M2}));
    // With an empty query only the channel and guild narrowing decide. Channel 303 holds no stored
    // message (its messageCount above is 0), and no guild has id 0.
    EXPECT_TRUE(hitIds(search({{"query", ""}, {"channelIds", json::array{"303"}}})).empty());
    EXPECT_TRUE(hitIds(search({{"query", ""}, {"guildIds", json::array{"0"}}})).empty());

    // An unbalanced parenthesis is not a command failure. The search succeeds with no hits and
    // reports the parse problem under `queryError`.
    const json::object unreadable = search({{"query", "first ) second"}});
    EXPECT_TRUE(unreadable.at("hits").as_array().empty());
    EXPECT_EQ(unreadable.at("queryError").at("id").as_string(), "filter.unreadable");
}

TEST_F(ArchiveCommandsTest, OpensTheDocumentPartThatHoldsTheMessageAtItsAnchor) {
    // Two messages a part: the fifth is in the third part of general.
    const CommandResult fifth =
        call("archive_open_message", {{"path", out_.string()}, {"channelId", "301"}, {"messageId", M5}});
    ASSERT_TRUE(fifth.ok()) << fifth.error();
    const std::string file = std::string(fifth.value().at("file").as_string());
    EXPECT_TRUE(file.ends_with(" [part 3].html")) << file;
    EXPECT_TRUE(fifth.value().at("opened").as_bool());
    // The document is opened at the message's container anchor, as path#anchor, exactly once.
    EXPECT_EQ(platform_.openedPages, std::vector<std::string>{file + "#chatlog__message-container-" + M5});

    // The thread's message is in the thread's own document, not in its channel's.
    const CommandResult inThread =
        call("archive_open_message", {{"path", out_.string()}, {"channelId", "303"}, {"messageId", M2}});
    ASSERT_TRUE(inThread.ok());
    // M2 is the id shared by general and the thread. Asked through channel 303, it resolves to the
    // thread's document.
    EXPECT_NE(inThread.value().at("file").as_string(), file);

    const CommandResult elsewhere =
        call("archive_open_message", {{"path", out_.string()}, {"channelId", "302"}, {"messageId", M1}});
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_FALSE(elsewhere.value().at("found").as_bool());

    // With the file manager failing, `found` and `opened` part ways: the document is located, but
    // `openPage` returned false.
    platform_.fileManagerWorks = false;
    const CommandResult notOpened =
        call("archive_open_message", {{"path", out_.string()}, {"channelId", "301"}, {"messageId", M1}});
    ASSERT_TRUE(notOpened.ok());
    EXPECT_TRUE(notOpened.value().at("found").as_bool());
    EXPECT_FALSE(notOpened.value().at("opened").as_bool());
}

TEST_F(ArchiveCommandsTest, BuildsTheSiteAndOpensAHitThereWhenNoDocumentBesideTheArchiveHoldsIt) {
    const std::filesystem::path site = folder_ / "site";
    const CommandResult built = call(
        "archive_build_site", {{"path", out_.string()}, {"outputPath", site.string()}, {"locale", "en-US"}});
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_EQ(built.value().at("index").as_string(), (site / "index.html").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(site / "index.html"));
    ASSERT_FALSE(events_.events.empty());
    EXPECT_EQ(events_.events.back().first, "archive_site_progress");
    // The count of 2 is general plus its thread.
    EXPECT_EQ(events_.events.back().second.at("channelsTotal").as_uint64(), 2u);

    const CommandResult index = call("archive_open_site", {{"path", site.string()}});
    ASSERT_TRUE(index.ok());
    EXPECT_TRUE(index.value().at("opened").as_bool());
    // The export folder has no site index, so `archive_open_site` answers `found` false rather
    // than failing.
    EXPECT_EQ(call("archive_open_site", {{"path", out_.string()}}).value().at("found"), json::value(false));

    // Without the folder's record of its documents, the message is looked for in the site.
    std::filesystem::remove(out_ / ".scrollwise-state.json");
    const json::object args{{"path", out_.string()}, {"channelId", "301"}, {"messageId", M4}};
    // With no state file and no `sitePath`, nothing locates the document.
    EXPECT_FALSE(call("archive_open_message", args).value().at("found").as_bool());
    json::object withSite = args;
    withSite["sitePath"] = site.string();
    const CommandResult inSite = call("archive_open_message", withSite);
    ASSERT_TRUE(inSite.ok());
    EXPECT_TRUE(inSite.value().at("inSite").as_bool());
    const std::string page(inSite.value().at("file").as_string());
    // The hit opens inside the site's channels pages, with the same anchor form used for a
    // document beside the archive.
    EXPECT_TRUE(page.starts_with((site / "channels").string())) << page;
    EXPECT_EQ(platform_.openedPages.back(), page + "#chatlog__message-container-" + M4);
}

TEST_F(ArchiveCommandsTest, ASiteIsNotBuiltOverAFolderOfOtherFiles) {
    const std::filesystem::path taken = folder_ / "taken";
    testing::writeFile(taken / "notes.txt", "mine");
    const CommandResult refused =
        call("archive_build_site", {{"path", out_.string()}, {"outputPath", taken.string()}});
    ASSERT_FALSE(refused.ok());
    ASSERT_TRUE(refused.errorMessage());
    EXPECT_EQ(refused.errorMessage()->id, "site.outputNotEmpty");
    // The refusal must leave the folder exactly as it was, with nothing of the site written into
    // it.
    EXPECT_EQ(testing::namesIn(taken), std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace sw::app
