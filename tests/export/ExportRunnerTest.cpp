/*
 * Tests runExport, which takes a selection of channels and one output path and runs a channel job
 * for each. It checks shared output paths, thread and forum resolution, per-channel failure and
 * cancellation, media folders beside documents, member reads shared by channels, and
 * parallel-limit normalization. options() fills a user token, three known channels including a
 * forum of type 15, a path under folder_ and a one-day range, and run() records every progress
 * percent. Runs that export leave .scrollwise-state.json in the output directory, which the file
 * listings include.
 */
#include <gtest/gtest.h>

#include "ExportWorld.h"
#include "engine/export/ExportRunner.h"
#include "engine/export/media/HttpAssetDownload.h"
#include "engine/export/paths/OutputPath.h"
#include "support/WrittenTexts.h"

namespace sw::exporter {
namespace {

using namespace testing;

class ExportRunnerTest : public ExportWorldTest {
  protected:
    ExportOptions options(std::vector<discord::ChannelRecord> selected, std::string outputPath) const {
        ExportOptions o;
        o.token = "user-token";
        o.allChannels = {record("301", "general"), record("302", "quiet"), record("304", "forum", 15)};
        o.selectedChannels = std::move(selected);
        o.outputPath = (folder_ / outputPath).string();
        o.after = "2024/01/01 00:00:00";
        o.before = "2024/01/02 00:00:00";
        return o;
    }

    // The callback appends under progressMutex_, so concurrent progress calls cannot race on
    // percents_.
    ExportResult run(const ExportOptions& o, const discord::Cancellation* cancellation = nullptr) {
        return runExport(o, {api_, cancellation}, [this](const ExportProgress& progress) {
            std::lock_guard lock(progressMutex_);
            percents_.push_back(progress.percent);
        });
    }

    std::mutex progressMutex_;
    std::vector<double> percents_;
};

// A fixed file name for two channels is refused before any message read, and nothing is written.
TEST_F(ExportRunnerTest, SeveralChannelsNeedSeveralFiles) {
    const std::vector<discord::ChannelRecord> two{record("301", "general"), record("302", "quiet")};
    ExportResult refused = run(options(two, "out/chat.txt"));
    EXPECT_EQ(refused.errors, std::vector{sw::messages::Message("paths.outputShared")});
    EXPECT_EQ(requestsTo("/messages"), 0u);

    // "%" passes the path check, but both channels would still write out/x.txt.
    ExportResult same = run(options(two, "out/%g.txt"));
    EXPECT_EQ(same.errors, std::vector{sw::messages::Message("paths.outputShared")});
    EXPECT_EQ(requestsTo("/messages"), 0u);
    EXPECT_TRUE(filesBelow(folder_).empty());

    // %C gives each channel its own file. Quiet's empty result is a warning, not an error, and
    // progress ends at exactly 100.
    ExportResult perChannel = run(options(two, "out/%C.txt"));
    EXPECT_TRUE(perChannel.errors.empty());
    EXPECT_EQ(filesBelow(folder_),
              (std::vector<std::string>{"out/.scrollwise-state.json", "out/general.txt", "out/quiet.txt"}));
    EXPECT_EQ(perChannel.count, 5u);
    EXPECT_EQ(writtenTexts(perChannel.warnings), std::vector<std::string>{"quiet：没有消息"});
    ASSERT_FALSE(percents_.empty());
    EXPECT_DOUBLE_EQ(percents_.back(), 100.0);

    // With the folder removed, a path ending in / gives each document its default name inside it.
    std::filesystem::remove_all(folder_ / "out");
    ExportResult directory = run(options(two, "out/"));
    EXPECT_EQ(filesBelow(folder_),
              (std::vector<std::string>{"out/.scrollwise-state.json",
                                        "out/Guild - Text - general [301] (2024-01-01 to 2024-01-02).txt",
                                        "out/Guild - Text - quiet [302] (2024-01-01 to 2024-01-02).txt"}));
}

// Thread 303 comes in by its id beside general, giving two results, while the unknown id only
// warns.
TEST_F(ExportRunnerTest, ThreadsAreExportedOnceAndForumsAloneLeaveNothing) {
    ExportOptions o = options({record("301", "general")}, "out/");
    o.scope.manualChannelIds = "1191169165885440000 303";  // an unknown id, and the thread
    o.threadInclusion = discord::ThreadInclusion::Active;
    ExportResult threads = run(o);
    EXPECT_TRUE(threads.errors.empty());
    EXPECT_EQ(threads.results.size(), 2u);
    EXPECT_EQ(requestsTo("/channels/303/messages"), 3u);  // once: last message, one page, an empty page
    ASSERT_FALSE(threads.warnings.empty());

    // A forum alone, with no thread inclusion, exports nothing.
    ExportOptions forum = options({}, "out/");
    forum.scope.manualChannelIds = "304 999999999999999999";
    ExportResult nothing = run(forum);
    EXPECT_TRUE(nothing.results.empty());
    ASSERT_EQ(nothing.warnings.size(), 2u);  // why (the unknown id), then that nothing is left
    EXPECT_EQ(sw::messages::asWritten(nothing.warnings.back()), "没有可导出的频道。");
}

// With one job at a time, the 404 on quiet's channel read becomes an error named after it.
// General's file is still written and is the only one listed.
TEST_F(ExportRunnerTest, AFailingChannelDoesNotStopTheOthers) {
    server_.script("/api/v10/channels/302", {fake::ScriptedResponse::answer(404, "{}")});
    ExportOptions o = options({record("301", "general"), record("302", "quiet")}, "out/%C.txt");
    o.parallelLimit = 1;
    ExportResult result = run(o);
    EXPECT_EQ(writtenTexts(result.errors),
              std::vector<std::string>{"quiet：A channel with the provided ID was not found."});
    EXPECT_EQ(result.files, std::vector<std::string>{(folder_ / "out/general.txt").string()});
    EXPECT_EQ(filesBelow(folder_),
              (std::vector<std::string>{"out/.scrollwise-state.json", "out/general.txt"}));
}

// Without assetsDirPath, the media folder is the document path plus _Files, and the document links
// the stored cat through it.
TEST_F(ExportRunnerTest, MediaGoBesideTheDocumentByDefault) {
    ExportOptions o = options({record("301", "general")}, "out/general.txt");
    o.downloadAssets = true;
    ExportResult result = run(o);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    const std::vector<std::string> files = filesBelow(folder_ / "out/general.txt_Files");
    ASSERT_EQ(
        std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.starts_with("cat-"); }),
        1);
    EXPECT_NE(readFile(folder_ / "out/general.txt").find("general.txt_Files/cat-"), std::string::npos);
}

// The media folder is named after the document, not the run's time: a later export of the same
// days with --reuse-media finds the files again.
TEST_F(ExportRunnerTest, MediaFoldersAreReusedAcrossRunsOfTheSameDays) {
    ExportOptions o = options({record("301", "general")}, "out/");
    o.downloadAssets = true;
    o.reuseAssets = true;
    ASSERT_TRUE(run(o).errors.empty());
    const std::string name = "Guild - Text - general [301] (2024-01-01 to 2024-01-02).txt";
    ASSERT_EQ(filesBelow(folder_ / "out" / (name + "_Files")).size(), 1u);  // cat.png
    const std::size_t fetched = requestsTo("/cat.png");
    // Moving before to 06:00 keeps the same days in the document name. The second run therefore
    // finds the same media folder and fetches cat.png no more.
    o.before = "2024/01/02 06:00:00";
    ASSERT_TRUE(run(o).errors.empty());
    EXPECT_EQ(requestsTo("/cat.png"), fetched);
    EXPECT_NE(readFile(folder_ / "out" / name).find(name + "_Files/cat-"), std::string::npos);
}

// A media folder that cannot be made leaves the remote addresses, and the warning says why.
TEST_F(ExportRunnerTest, AnUnwritableMediaFolderIsNamedInAWarning) {
    // A plain file named file blocks making the directory file/media beneath it.
    std::ofstream(folder_ / "file") << "in the way";
    ExportOptions o = options({record("301", "general")}, "out/general.txt");
    o.downloadAssets = true;
    o.assetsDirPath = (folder_ / "file/media").string();
    ExportResult result = run(o);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    ASSERT_EQ(result.warnings.size(), 1u);
    const sw::messages::Message& warning = result.warnings[0];
    // The warning carries the media error as its second argument, and its written text includes
    // the folder path.
    ASSERT_EQ(warning.id, "runner.channelProblem");
    ASSERT_EQ(warning.args.size(), 2u);
    ASSERT_NE(warning.args[1].message, nullptr);
    EXPECT_EQ(warning.args[1].message->id, "media.folderUnwritable");
    EXPECT_NE(sw::messages::asWritten(warning).find((folder_ / "file/media").string()), std::string::npos)
        << warning;
    EXPECT_NE(readFile(folder_ / "out/general.txt").find("/attachments/301/1/cat.png"), std::string::npos);
}

// Names at Discord's longest fill a document name already; the media folder's name is shortened
// to fit beside it.
class LongNameMediaTest : public ExportWorldTest {
  protected:
    // Each replace swaps the first match of a name literal for a 100-character name; 17, 15 and 14
    // are the literals' lengths, e.g. "name": "general" is 17 characters.
    static std::string world() {
        std::string text = exportWorld();
        text.replace(text.find(R"("name": "general")"), 17, R"("name": ")" + longName('c') + '"');
        text.replace(text.find(R"("name": "Guild")"), 15, R"("name": ")" + longName('g') + '"');
        text.replace(text.find(R"("name": "Text")"), 14, R"("name": ")" + longName('t') + '"');
        return text;
    }
    static std::string longName(char c) { return std::string(100, c); }

    LongNameMediaTest() : ExportWorldTest(world()) {}
};

TEST_F(LongNameMediaTest, MediaAreStoredBesideADocumentOfTheLongestName) {
    discord::ChannelRecord channel = record("301", longName('c'));
    channel.guildName = longName('g');
    channel.parentName = longName('t');
    ExportOptions o;
    o.token = "user-token";
    o.allChannels = {channel};
    o.selectedChannels = o.allChannels;
    o.outputPath = (folder_ / "out").string() + "/";
    o.after = "2024/01/01 00:00:00";
    o.before = "2024/01/02 00:00:00";
    o.downloadAssets = true;
    ExportResult result = runExport(o, {api_, nullptr});
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    EXPECT_TRUE(result.warnings.empty()) << result.warnings[0];
    ASSERT_EQ(result.files.size(), 1u);
    const std::string document = std::filesystem::path(result.files[0]).filename().string();
    // Three 100-character names are longer than 255 characters, so the document name is shortened
    // to exactly 255.
    EXPECT_EQ(document.size(), 255u);
    const std::vector<std::string> files = filesBelow(folder_ / "out");
    const auto cat = std::find_if(files.begin(), files.end(), [](const std::string& file) {
        return file.find("_Files/cat-") != std::string::npos;
    });
    ASSERT_NE(cat, files.end());
    // The first '/' ends the media folder's name, so that name also stays within 255 characters
    // although it adds _Files to the document name.
    EXPECT_LE(cat->find('/'), 255u);
}

// A blank output path is refused as outputMissing before any request or file.
TEST_F(ExportRunnerTest, MissingPathsAreRefusedBeforeAnyRequest) {
    ExportOptions o = options({record("301", "general")}, " ");
    o.outputPath = " ";
    EXPECT_EQ(run(o).errors, std::vector{sw::messages::Message("paths.outputMissing")});
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(filesBelow(folder_).empty());
}

// Cancelled before starting, both channels are reported as cancelled rather than failed, and not
// even the state file is written.
TEST_F(ExportRunnerTest, CancelledRunsSayWhichChannelsStopped) {
    discord::Cancellation cancellation;
    cancellation.cancel();
    ExportOptions o = options({record("301", "general"), record("302", "quiet")}, "out/%C.txt");
    ExportResult result = run(o, &cancellation);
    EXPECT_EQ(result.cancelled.size(), 2u);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_TRUE(filesBelow(folder_).empty());
}

// Eight channels of one guild in which the same two members write and mention a third member and
// a user who is no member.
std::string sharedMembersWorld() {
    // Category 300 holds channels 501 to 508, each given the same three messages M1 to M3. A comma
    // goes before each entry but the first, so the messages object stays valid JSON.
    std::string channels = R"({"id": "300", "type": 4, "name": "Text", "position": 0})";
    std::string messages;
    for (int channel = 501; channel <= 508; ++channel) {
        const std::string id = std::to_string(channel);
        channels += R"(, {"id": ")" + id + R"(", "type": 0, "name": "c)" + id + R"(", "parent_id": "300"})";
        messages += std::string(messages.empty() ? "" : ",") + R"(")" + id + R"(": [
            {"id": ")" +
                    M1 + R"(", "author": "100", "content": "hi <@102> and <@999>"},
            {"id": ")" +
                    M2 + R"(", "author": "101", "content": "hello <@100>"},
            {"id": ")" +
                    M3 + R"(", "author": "100", "content": "again <@102>"}])";
    }
    // User 999 exists as a user but is not among the guild's members.
    return R"({
  "tokens": [{"token": "user-token", "user_id": "100"}],
  "users": [{"id": "100", "username": "alice"}, {"id": "101", "username": "bob"},
            {"id": "102", "username": "carol"}, {"id": "999", "username": "gone"}],
  "guilds": [{"id": "200", "name": "Guild", "icon": null, "roles": [],
    "members": [{"user": {"id": "100", "username": "alice"}, "nick": "Ally", "roles": []},
                {"user": {"id": "101", "username": "bob"}, "nick": "Bobster", "roles": []},
                {"user": {"id": "102", "username": "carol"}, "nick": "Caz", "roles": []}],
    "channels": [)" +
           channels + R"(]}],
  "messages": {)" +
           messages + R"(}
})";
}

class SharedMembersTest : public ExportWorldTest {
  protected:
    SharedMembersTest() : ExportWorldTest(sharedMembersWorld()) {}
};

// Eight channels of three messages give 24. With four jobs at once and two formats, each user id
// is still requested once in the run, including the non-member 999. Each channel's HTML and JSON
// show the nicknames, and the .html in the path gives way to each format's own extension.
TEST_F(SharedMembersTest, TheChannelsOfOneRunReadEachMemberOnce) {
    ExportOptions o;
    o.token = "user-token";
    for (int channel = 501; channel <= 508; ++channel) {
        o.allChannels.push_back(record(std::to_string(channel), "c" + std::to_string(channel)));
    }
    o.selectedChannels = o.allChannels;
    o.formats = {FormatId::Json, FormatId::HtmlDark};
    o.outputPath = (folder_ / "out/%C.html").string();
    o.after = "2024/01/01 00:00:00";
    o.before = "2024/01/02 00:00:00";
    o.parallelLimit = 4;
    const ExportResult result = runExport(o, {api_, nullptr});
    ASSERT_TRUE(result.errors.empty());
    EXPECT_EQ(result.count, 24u);
    // Members found and the user found absent alike.
    for (const char* user : {"100", "101", "102", "999"}) {
        EXPECT_EQ(requestsTo(std::string("/guilds/200/members/") + user), 1u) << user;
    }
    for (int channel = 501; channel <= 508; ++channel) {
        const std::string html = readFile(folder_ / "out" / ("c" + std::to_string(channel) + ".html"));
        EXPECT_NE(html.find("@Caz"), std::string::npos) << channel;
        const std::string json = readFile(folder_ / "out" / ("c" + std::to_string(channel) + ".json"));
        EXPECT_NE(json.find("\"nickname\": \"Bobster\""), std::string::npos) << channel;
    }
}

// Text is parsed with surrounding spaces allowed, and fractions are cut toward zero. The result is
// kept between 1 and 16, so 40 gives 16, while zero, unreadable text and NaN give 1.
TEST(ParallelLimit, Normalized) {
    EXPECT_EQ(normalizeParallelLimit("0"), 1);
    EXPECT_EQ(normalizeParallelLimit(3.9), 3);
    EXPECT_EQ(normalizeParallelLimit(40), 16);
    EXPECT_EQ(normalizeParallelLimit("abc"), 1);
    EXPECT_EQ(normalizeParallelLimit(" 7 "), 7);
    EXPECT_EQ(normalizeParallelLimit(std::nan("")), 1);
}

}  // namespace
}  // namespace sw::exporter
