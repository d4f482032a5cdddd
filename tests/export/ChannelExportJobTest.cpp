/*
 * Runs startExportJob for one channel against a scripted fake Discord server. It covers paging in
 * both orders, empty ranges and filters, and partitioning by count and size. It also covers
 * document names for guild and direct-message channels, cached member lookups, media downloads,
 * and failure or cancellation. params() fixes a one-day range and one format, run() passes the
 * shared API context, an optional cancellation and the output folder, and text() reads a document
 * from its temporary path. Failure and cancel cases check filesBelow(folder_) to show that a
 * failed job leaves no file behind.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ExportWorld.h"
#include "discord/FakeClock.h"
#include "engine/discord/ErrorTexts.h"
#include "engine/export/ChannelExportJob.h"
#include "engine/export/media/AssetDownloader.h"
#include "engine/export/media/DocumentAssetResolver.h"
#include "engine/export/media/HttpAssetDownload.h"
#include "support/WrittenTexts.h"

namespace sw::exporter {
namespace {

using namespace testing;
using messages::Message;

class ChannelExportJobTest : public ExportWorldTest {
  protected:
    // The range reappears in document names as (2024-01-01 to 2024-01-02).
    ChannelJobParams params(std::string channelId, FormatId format = FormatId::Text) const {
        ChannelJobParams p;
        p.token = "user-token";
        p.channelId = std::move(channelId);
        p.after = "2024/01/01 00:00:00";
        p.before = "2024/01/02 00:00:00";
        p.formats = {format};
        return p;
    }

    ChannelJobResult run(const ChannelJobParams& p, const discord::Cancellation* cancellation = nullptr) {
        return startExportJob(p, {api_, cancellation, folder_});
    }

    // Content is read from the document file's temporary path, not from its final name.
    static std::string text(const JobDocument& document) { return readFile(document.file->temporaryPath()); }
};

// The name joins the guild, parent and channel names, the id and the day range, and the footer
// counts the five messages.
TEST_F(ChannelExportJobTest, PagesForwardAndReverseAndNamesTheDocument) {
    ChannelJobResult forward = run(params("301"));
    ASSERT_FALSE(forward.error) << *forward.error;
    ASSERT_EQ(forward.documents.size(), 1u);
    EXPECT_EQ(forward.totalMessages, 5u);
    EXPECT_EQ(forward.documents[0].fileName, "Guild - Text - general [301] (2024-01-01 to 2024-01-02).txt");
    const std::string content = text(forward.documents[0]);
    EXPECT_LT(content.find("first"), content.find("second"));
    EXPECT_LT(content.find("fourth"), content.find("fifth"));
    EXPECT_NE(content.find("Exported 5 message(s)"), std::string::npos);
    // Forward paging ends with a request answered by an empty page.
    const auto requests = server_.requests();
    EXPECT_EQ(requests.back().query, "limit=100&after=" + std::string(M5));
    // Plain text without markdown shows mentions as written, so nobody is looked up.
    EXPECT_EQ(requestsTo("/members/"), 0u);

    // Reverse order writes the newest message first, so each pair's order flips.
    ChannelJobParams reverse = params("301");
    reverse.reverseOrder = true;
    ChannelJobResult backward = run(reverse);
    ASSERT_FALSE(backward.error);
    const std::string reversed = text(backward.documents[0]);
    EXPECT_GT(reversed.find("first"), reversed.find("second"));
    EXPECT_GT(reversed.find("fourth"), reversed.find("fifth"));
}

// Channel 302 has no message in the range, and a from:nobody filter matches none of 301's. Either
// way one CSV is still made, holding only its header row.
TEST_F(ChannelExportJobTest, EmptyRangesAndFiltersGiveOneEmptyDocument) {
    for (ChannelJobParams p : {params("302", FormatId::Csv), params("301", FormatId::Csv)}) {
        if (p.channelId == "301") {
            p.messageFilter = "from:nobody";
        }
        ChannelJobResult result = run(p);
        ASSERT_FALSE(result.error) << *result.error;
        ASSERT_EQ(result.documents.size(), 1u);
        EXPECT_EQ(result.totalMessages, 0u);
        EXPECT_EQ(text(result.documents[0]), "AuthorID,Author,Date,Content,Attachments,Reactions\n");
    }
    // An unbalanced parenthesis fails parsing, and the error becomes the job's error, quoting the
    // text that could not be read.
    ChannelJobParams bad = params("301");
    bad.messageFilter = "a)";
    EXPECT_EQ(writtenText(run(bad).error), "过滤表达式无效：过滤表达式无法解析：)");
}

// A bare number caps messages per part: five messages with limit 2 split 2, 2, 1. Each part has
// its own 62-character rule at the top, its own footer count and a [part n] suffix before the
// extension.
TEST_F(ChannelExportJobTest, PartitionsByCountAndBySize) {
    ChannelJobParams byCount = params("301");
    byCount.partitionLimit = "2";
    ChannelJobResult counted = run(byCount);
    ASSERT_FALSE(counted.error);
    ASSERT_EQ(counted.documents.size(), 3u);
    const std::vector<std::uint64_t> expected{2, 2, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        const JobDocument& part = counted.documents[i];
        EXPECT_EQ(part.fileName, "Guild - Text - general [301] (2024-01-01 to 2024-01-02) [part " +
                                     std::to_string(i + 1) + "].txt");
        EXPECT_EQ(part.messageCount, expected[i]);
        const std::string content = text(part);
        EXPECT_TRUE(content.starts_with(std::string(62, '='))) << i;
        EXPECT_NE(content.find("Exported " + std::to_string(expected[i]) + " message(s)"), std::string::npos);
    }

    // The 900-character second message takes the first part past 1000 code units with the third;
    // the message that crosses the limit stays in its part.
    ChannelJobParams bySize = params("301");
    bySize.partitionLimit = "1kb";
    ChannelJobResult sized = run(bySize);
    ASSERT_EQ(sized.documents.size(), 2u);
    EXPECT_EQ(sized.documents[0].messageCount, 3u);
    EXPECT_EQ(sized.documents[1].messageCount, 2u);
}

// The "no-guild" token is refused the guild read. The job still exports, names the document as a
// direct message and makes no member lookups.
TEST_F(ChannelExportJobTest, RefusedGuildReadExportsAsDirectMessages) {
    ChannelJobParams p = params("301");
    p.token = "no-guild";
    ChannelJobResult result = run(p);
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_TRUE(result.documents[0].fileName.starts_with("Direct Messages - Text - general [301]"));
    EXPECT_EQ(requestsTo("/members/"), 0u);
}

// Channel 400 is named after the other participant, Bobby, and with markdown on, the mention shows
// that name without any guild or member request.
TEST_F(ChannelExportJobTest, DirectMessagesAreNamedAfterTheOtherUserAndShowMentionedUsers) {
    ChannelJobParams p = params("400");
    p.formatMarkdown = true;
    ChannelJobResult result = run(p);
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.documents[0].fileName, "Direct Messages - Bobby [400] (2024-01-01 to 2024-01-02).txt");
    EXPECT_NE(text(result.documents[0]).find("hi @Bobby"), std::string::npos);
    EXPECT_EQ(requestsTo("/members/"), 0u);
    EXPECT_EQ(requestsTo("/guilds/"), 0u);
}

// Both mentions of user 101 render as Bobster, but only one member request is made in the job.
TEST_F(ChannelExportJobTest, LookupsAreMadeOncePerIdPerJob) {
    ChannelJobParams p = params("301");
    p.formatMarkdown = true;
    ChannelJobResult result = run(p);
    ASSERT_FALSE(result.error);
    EXPECT_NE(text(result.documents[0]).find("third @Bobster and @Bobster"), std::string::npos);
    EXPECT_EQ(requestsTo("/guilds/200/members/101"), 1u);
}

// downloader() builds an AssetDownloader writing into general.txt_Files beside the document,
// checking the disk for existing files; with reuse set, a stored file is not fetched again.
TEST_F(ChannelExportJobTest, MediaAreStoredBesideTheDocumentAndFailuresKeepTheRemoteAddress) {
    const std::string mediaDir = (folder_ / "general.txt_Files").string();
    auto downloader = [&](bool reuse) {
        AssetDownloader::Options options;
        options.dir = mediaDir;
        options.reuse = reuse;
        options.endpoints = api_->endpoints;
        options.fileExists = [](const std::string& path) { return std::filesystem::exists(path); };
        options.download = httpAssetDownload(http_, {});
        return std::make_shared<AssetDownloader>(options);
    };
    ChannelJobParams p = params("301");
    p.downloadAssets = true;
    p.resolveAssetUrl =
        makeDocumentAssetResolver(downloader(false), folder_.string(), false, Platform::Linux);
    // The first run stores cat.png under a name starting with cat-, with its PNG body, and links
    // it by a relative path. gone.png fails and keeps its remote address.
    ChannelJobResult first = run(p);
    ASSERT_FALSE(first.error) << *first.error;
    const std::string content = text(first.documents[0]);
    const std::vector<std::string> media = filesBelow(mediaDir);
    ASSERT_FALSE(media.empty());
    const auto cat =
        std::find_if(media.begin(), media.end(), [](const std::string& f) { return f.starts_with("cat-"); });
    ASSERT_NE(cat, media.end());
    EXPECT_EQ(readFile(std::filesystem::path(mediaDir) / *cat), "PNG");
    EXPECT_NE(content.find("general.txt_Files/" + *cat), std::string::npos) << content;
    EXPECT_NE(content.find(server_.origin() + "/attachments/301/2/gone.png"), std::string::npos);

    // With the log cleared, the counts below cover only the second run: the stored cat is reused,
    // and the missing gone.png is tried once more.
    server_.clearRequests();
    p.resolveAssetUrl = makeDocumentAssetResolver(downloader(true), folder_.string(), false, Platform::Linux);
    ASSERT_FALSE(run(p).error);
    EXPECT_EQ(requestsTo("/attachments/301/1/cat.png"), 0u);
    EXPECT_EQ(requestsTo("/attachments/301/2/gone.png"), 1u);
}

// Each case scripts one answer and expects one error, no document and an empty folder. A channel
// 404, another channel status, a 401 on messages and truncated JSON each map to their own message.
TEST_F(ChannelExportJobTest, FailuresLeaveNothingBehind) {
    struct Case {
        std::string prefix;
        fake::ScriptedResponse answer;
        Message error;
    };
    const std::string messages = "/api/v10/channels/301/messages";
    const Case cases[] = {
        {"/api/v10/channels/301", fake::ScriptedResponse::answer(404, "{}"), Message("job.notFound")},
        {"/api/v10/channels/301", fake::ScriptedResponse::answer(418, "{}"), Message("job.channelError")},
        {messages, fake::ScriptedResponse::answer(401, "{}"), Message("job.tokenError")},
        {messages, fake::ScriptedResponse::answer(200, "[{\"id\": "), Message("job.unreadableAnswer")},
        // A refused channel or page says that access is refused; the token itself is fine.
        {"/api/v10/channels/301", fake::ScriptedResponse::answer(403, "{}"), Message("rest.forbidden")},
        {messages, fake::ScriptedResponse::answer(403, "{}"), Message("rest.forbidden")},
        // A page that leads back behind its cursor would be asked for again and again.
        {messages, fake::ScriptedResponse::answer(200, R"([{"id": "1"}])"),
         discord::describeJobError(discord::DiscordError(discord::DiscordErrorKind::Stalled, 200),
                                   discord::JobRead::MessagePage)},
        // An id that is not a Discord id never becomes a cursor or the newest message recorded.
        {messages, fake::ScriptedResponse::answer(200, R"([{"id": "12&limit=1#"}])"),
         Message("job.unreadableAnswer")},
    };
    for (const Case& c : cases) {
        // The channel read comes first; the last-message read takes the first answer for messages.
        std::vector<fake::ScriptedResponse> answers;
        if (c.prefix == messages) {
            answers.push_back(fake::ScriptedResponse::answer(200, "[]"));
        }
        answers.push_back(c.answer);
        server_.script(c.prefix == messages ? messages : c.prefix, answers);
        const ChannelJobResult result = run(params("301"));
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.documents.empty());
        EXPECT_EQ(filesBelow(folder_), std::vector<std::string>{}) << c.error;
        // Emptying the script gives the next case the world's normal answers again.
        server_.script(c.prefix, {});
    }
    ChannelJobParams p = params("301");
    // A before earlier than after is a range error; a before without its time part cannot be read
    // as a time at all.
    p.before = "2023/01/01 00:00:00";
    EXPECT_EQ(run(p).error, sw::messages::Message("job.rangeError"));
    p.before = "2024/01/02";
    EXPECT_EQ(run(p).error, sw::messages::Message("job.timeError"));
}

// The second answer for messages is a 429 asking for 30 seconds. A thread cancels after 300 ms,
// and finishing within a second shows the wait was woken, not slept out.
TEST_F(ChannelExportJobTest, CancelWakesARateLimitWaitAndLeavesNoFile) {
    server_.script("/api/v10/channels/301/messages",
                   {fake::ScriptedResponse::answer(200, "[]"),
                    fake::ScriptedResponse::answer(
                        429, R"({"message": "slow down", "retry_after": 30, "global": false})",
                        {{"Retry-After", "30"}})});
    discord::Cancellation cancellation;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancellation.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    const ChannelJobResult result = run(params("301"), &cancellation);
    const auto took = std::chrono::steady_clock::now() - started;
    // Joined before the checks so the thread never outlives the cancellation it refers to.
    canceller.join();
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.documents.empty());
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(filesBelow(folder_), std::vector<std::string>{});
}

// onNextSleep cancels as soon as the fake clock is asked to sleep, here for the member read's 429,
// so no real time passes.
TEST_F(ChannelExportJobTest, CancelPartWayThroughAPageReadsNoPageBeyondTheOneAskedAhead) {
    // Virtual time: the member read of the page's mention answers 429, and the export is cancelled
    // while its request waits that out.
    discord::testing::FakeClock clock;
    // Built here so that the job's waits go through this fake clock.
    const auto api = std::make_shared<const discord::ApiContext>(
        discord::ApiContext{http_, discord::Endpoints::forOrigin(server_.origin()), clock,
                            [] { return std::chrono::milliseconds{0}; }});
    // Only the read of member 101 is scripted; the message pages come from the world.
    server_.script("/api/v10/guilds/200/members/101",
                   {fake::ScriptedResponse::answer(429, R"({"retry_after": 30})", {{"Retry-After", "30"}})});
    discord::Cancellation cancellation;
    clock.onNextSleep([&] { cancellation.cancel(); });
    ChannelJobParams p = params("301");
    p.formatMarkdown = true;

    const ChannelJobResult result = startExportJob(p, {api, &cancellation, folder_});
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.documents.empty());
    EXPECT_EQ(filesBelow(folder_), std::vector<std::string>{});
    // The last-message read, the page and at most the next one, asked for while the page waited for
    // its member (whether that request left before the cancel depends on the threads' timing); the
    // member read was not asked again.
    EXPECT_GE(requestsTo("/messages"), 2u);
    EXPECT_LE(requestsTo("/messages"), 3u);
    EXPECT_EQ(requestsTo("/members/101"), 1u);
}

}  // namespace
}  // namespace sw::exporter
