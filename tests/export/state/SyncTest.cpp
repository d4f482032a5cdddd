/*
 * Tests sync exports, which add only the messages newer than an earlier run's recorded state, as a
 * new part of the same output. firstRun exports #general up to 00:03:30, and sync clears the
 * server's request log and runs to the next day with sync set, so requestsTo counts only that
 * run's message reads. The tests check what a sync writes and fetches, what it refuses before
 * writing anything, how it falls back to a full export when the state is corrupt, names a file
 * outside the folder, is newer, or lists a file that was removed, and how several formats share
 * one fetch.
 */
#include <gtest/gtest.h>

#include "../ExportWorld.h"
#include "engine/export/ExportRunner.h"
#include "engine/export/state/ExportState.h"
#include "engine/export/state/OutputTracker.h"
#include "engine/messages/MessageCatalogue.h"

namespace sw::exporter {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// An export of #general into out/, first up to 00:03:30 (three messages), then synced up to the
// next day, when two more are there.
class SyncTest : public ExportWorldTest {
  protected:
    // Only before and sync differ between runs; everything else must match the recorded options
    // for a sync to merge.
    ExportOptions options(std::string before, bool sync) const {
        discord::ChannelRecord general;
        general.id = "301";
        general.name = "general";
        general.guildId = "200";
        general.guildName = "Guild";
        ExportOptions o;
        o.token = "user-token";
        o.allChannels = {general};
        o.selectedChannels = {general};
        // %C gives general.txt, and each later part adds " [part N]" before the extension.
        o.outputPath = (folder_ / "out/%C.txt").string();
        o.after = "2024/01/01 00:00:00";
        o.before = std::move(before);
        o.sync = sync;
        return o;
    }
    ExportResult firstRun() { return runExport(options("2024/01/01 00:03:30", false), {api_, nullptr}); }
    ExportResult sync(ExportOptions o) {
        server_.clearRequests();
        return runExport(o, {api_, nullptr});
    }
    ExportResult sync() { return sync(options("2024/01/02 00:00:00", true)); }

    fs::path out() const { return folder_ / "out"; }
    std::string state() const { return readFile(out() / STATE_FILE_NAME); }
};

TEST_F(SyncTest, ASyncExportsOnlyTheNewMessagesIntoTheNextPart) {
    ASSERT_TRUE(firstRun().errors.empty());
    const std::string first = readFile(out() / "general.txt");
    ASSERT_NE(first.find("third"), std::string::npos);
    ASSERT_EQ(first.find("fourth"), std::string::npos);

    const ExportResult synced = sync();
    EXPECT_TRUE(synced.errors.empty()) << synced.errors.front();
    // Only the fourth and fifth messages are new, so the count is 2 and the only file written is
    // part 2.
    EXPECT_EQ(synced.count, 2u);
    EXPECT_EQ(synced.files, std::vector<std::string>{(out() / "general [part 2].txt").string()});
    const std::string added = readFile(out() / "general [part 2].txt");
    EXPECT_EQ(added.find("third"), std::string::npos);
    EXPECT_NE(added.find("fourth"), std::string::npos);
    EXPECT_NE(added.find("fifth"), std::string::npos);
    // The first part stays exactly as the first run wrote it.
    EXPECT_EQ(readFile(out() / "general.txt"), first);
    // The newest message at the start, then the one page that reaches it.
    EXPECT_EQ(requestsTo("/channels/301/messages"), 2u);

    // Nothing new: said, nothing written, one look at the newest message.
    const ExportResult again = sync();
    EXPECT_TRUE(again.errors.empty());
    EXPECT_TRUE(again.files.empty());
    EXPECT_EQ(again.upToDate, std::vector<std::string>{"general"});
    EXPECT_TRUE(again.warnings.empty());
    // One read of the newest message shows nothing is new, so no listing pages follow and no empty
    // part is made.
    EXPECT_EQ(requestsTo("/channels/301/messages"), 1u);
    EXPECT_EQ(filesBelow(out()),
              (std::vector<std::string>{".scrollwise-state.json", "general [part 2].txt", "general.txt"}));
}

TEST_F(SyncTest, OtherOptionsOrNewestFirstAreRefusedBeforeAnythingIsWritten) {
    ASSERT_TRUE(firstRun().errors.empty());
    const std::string recorded = state();

    ExportOptions markdown = options("2024/01/02 00:00:00", true);
    markdown.formatMarkdown = true;
    markdown.messageFilter = "from:alice";
    // Two options that differ from the recorded ones refuse this channel, and the problem names
    // both.
    const ExportResult refused = sync(markdown);
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors.front(),
              sw::messages::Message(
                  "runner.channelProblem",
                  {{"channel", "general"},
                   {"problem", sw::messages::Message("state.syncOptionsDiffer",
                                                     {{"options", "messageFilter, formatMarkdown"}})}}));
    // The refusal comes before any message is read.
    EXPECT_EQ(requestsTo("/messages"), 0u);

    ExportOptions reverse = options("2024/01/02 00:00:00", true);
    reverse.reverseOrder = true;
    // Newest-first order is refused as a runner error for the whole run, not as a channel problem.
    EXPECT_EQ(sync(reverse).errors, std::vector{sw::messages::Message("runner.syncNeedsForwardOrder")});

    EXPECT_EQ(filesBelow(out()), (std::vector<std::string>{".scrollwise-state.json", "general.txt"}));
    // The state file is byte for byte what the first run wrote.
    EXPECT_EQ(state(), recorded);
}

// A state that cannot be trusted never merges: everything is exported again into a new part, and
// no file that is there is written over.
TEST_F(SyncTest, AStateThatCannotBeTrustedGivesAFullExportIntoANewPart) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& out)> spoil;
        std::string warning;
        std::vector<std::string> filesAfter;
    };
    const std::vector<Case> cases = {
        {"corrupt",
         [](const fs::path& out) { std::ofstream(out / STATE_FILE_NAME) << "{\"version\": 1, \"outp"; },
         "cannot be read (it is not JSON",
         {".scrollwise-state.json", ".scrollwise-state.json.damaged-1", "general [part 2].txt",
          "general.txt"}},
        {"hostile name",
         [](const fs::path& out) {
             // Puts "../" at the start of the recorded baseName value so it names a file outside
             // the folder.
             std::string text = readFile(out / STATE_FILE_NAME);
             const std::string name = "\"baseName\":\"";
             text.insert(text.find(name) + name.size(), "../");
             std::ofstream(out / STATE_FILE_NAME) << text;
         },
         "baseName is not a file name of this folder",
         {".scrollwise-state.json", ".scrollwise-state.json.damaged-1", "general [part 2].txt",
          "general.txt"}},
        {"newer",
         [](const fs::path& out) {
             // A far higher version with nonsense outputs counts as written by a newer program.
             std::ofstream(out / STATE_FILE_NAME) << "{\"version\": 99, \"outputs\": 7}";
         },
         "was written by a newer Scrollwise",
         {".scrollwise-state.json", "general [part 2].txt", "general.txt"}},
        {"removed by hand",
         [](const fs::path& out) { fs::remove(out / "general.txt"); },
         "general.txt listed in",
         {".scrollwise-state.json", "general [part 2].txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty out folder and a fresh first run.
        fs::remove_all(out());
        ASSERT_TRUE(firstRun().errors.empty());
        c.spoil(out());
        // Keeps general.txt as it was before the sync, or empty text when the case removed it.
        const std::string before = fs::exists(out() / "general.txt") ? readFile(out() / "general.txt") : "";
        const std::string spoiled = readFile(out() / STATE_FILE_NAME);

        const ExportResult result = sync();
        EXPECT_TRUE(result.errors.empty());
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_NE(messages::asWritten(result.warnings.front()).find(c.warning), std::string::npos)
            << result.warnings.front();
        // All five messages are exported again, the first among them, into part 2.
        EXPECT_EQ(result.count, 5u);
        EXPECT_NE(readFile(out() / "general [part 2].txt").find("first"), std::string::npos);
        // A corrupt or hostile state is kept as .damaged-1, a newer one stays in place, and a
        // removed general.txt is not written again.
        EXPECT_EQ(filesBelow(out()), c.filesAfter);
        if (!before.empty()) {
            EXPECT_EQ(readFile(out() / "general.txt"), before);
        }
        if (c.name == "newer") {
            // A newer state is neither renamed nor rewritten.
            EXPECT_EQ(readFile(out() / STATE_FILE_NAME), spoiled);
        } else if (c.name != "removed by hand") {
            // The damaged copy holds exactly the spoiled text.
            EXPECT_EQ(readFile(out() / ".scrollwise-state.json.damaged-1"), spoiled);
        }
    }
}

// Each format keeps its own record: a sync of several formats adds a part to each from one set of
// message requests, and a format new to the folder is exported in full beside the others' new parts.
TEST_F(SyncTest, SeveralFormatsAreSyncedFromOneFetchEachFromItsOwnRecord) {
    ASSERT_TRUE(firstRun().errors.empty());
    ExportOptions both = options("2024/01/02 00:00:00", true);
    both.formats = {FormatId::Text, FormatId::Json};
    const ExportResult synced = sync(both);
    ASSERT_TRUE(synced.errors.empty()) << synced.errors.front();
    // Text gets only its new part, while Json, new to the folder, is exported in full under the
    // base name.
    EXPECT_EQ(synced.files, (std::vector<std::string>{(out() / "general [part 2].txt").string(),
                                                      (out() / "general.json").string()}));
    const std::string added = readFile(out() / "general [part 2].txt");
    EXPECT_EQ(added.find("third"), std::string::npos);
    EXPECT_NE(added.find("fourth"), std::string::npos);
    const std::string json = readFile(out() / "general.json");
    EXPECT_NE(json.find("first"), std::string::npos);
    EXPECT_NE(json.find("fifth"), std::string::npos);

    server_.clearRequests();
    const ExportResult again = runExport(both, {api_, nullptr});
    EXPECT_TRUE(again.errors.empty());
    EXPECT_TRUE(again.files.empty());
    EXPECT_EQ(again.upToDate, std::vector<std::string>{"general"});
    // A second sync of both formats finds nothing new for either, with one read of the newest
    // message shared by both.
    EXPECT_EQ(requestsTo("/channels/301/messages"), 1u);
}

}  // namespace
}  // namespace sw::exporter
