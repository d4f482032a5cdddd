#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "engine/discord/ApiContext.h"
#include "engine/discord/Catalogue.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/export/ExportRunner.h"
#include "engine/net/HttpClient.h"
#include "support/TestFiles.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace sw::exporter {
namespace {

// Channels exported in parallel share buckets: the member reads of one guild, the reads of a
// channel that other channels mention, and the global rate. Answers learned by one thread must
// hold back the others, so Discord-like limits never answer 429.
TEST(ParallelRateLimits, ChannelsSharingBucketsMeetNoRateLimitAnswer) {
    fake::FakeDiscord server(fake::World::synthetic(150, 4));
    fake::RateLimitConfig limits = fake::RateLimitConfig::realistic();
    // Discord's hidden shared-resource and edge 429s come without warning and cannot be avoided.
    limits.sharedEvery = 0;
    limits.edgeEvery = 0;
    // Short windows keep the test quick; the shape of the limits is Discord's.
    limits.resetAfterSeconds = 0.5;
    server.setRateLimits(limits);
    server.start();
    net::HttpClient http;
    const auto api = std::make_shared<const discord::ApiContext>(
        discord::ApiContext{http, discord::Endpoints::forOrigin(server.origin())});
    const sw::testing::TemporaryFolder folder("parallel-limits");

    // The sign-in reads and the export share the token's limits, as in the command line.
    discord::ConnectionResult connection =
        discord::connectWithToken(*api, "user-token", discord::TokenKind::User);
    ASSERT_TRUE(connection.ok) << connection.error;
    ExportOptions options;
    options.token = "user-token";
    options.allChannels = *connection.writes.channels;
    for (const discord::ChannelRecord& channel : options.allChannels) {
        if (channel.type == 0 && channel.guildId != "0") {
            options.selectedChannels.push_back(channel);
        }
    }
    ASSERT_EQ(options.selectedChannels.size(), 4u);
    options.outputPath = (folder / "%c.txt").string();
    options.formatMarkdown = true;  // mention lookups: member and channel reads
    options.after = "2022/01/01 00:00:00";
    options.before = "2030/01/01 00:00:00";
    options.parallelLimit = 4;

    const ExportResult result = runExport(options, {api, nullptr}, {});
    discord::DiscordApiClient::clearAll();

    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.count, 600u);
    std::map<std::string, int> limited;  // path → 429 answers
    std::map<std::string, int> memberReads;
    for (const fake::LoggedRequest& request : server.requests()) {
        if (request.status == 429) {
            ++limited[request.path];
        }
        if (request.path.find("/members/") != std::string::npos) {
            ++memberReads[request.path];
        }
    }
    EXPECT_TRUE(limited.empty()) << limited.size() << " paths answered 429, first " << limited.begin()->first;
    // Enough member reads to fill the guild's bucket, each member read once for all the channels
    // that show them.
    EXPECT_GT(memberReads.size(), static_cast<std::size_t>(limits.limit));
    for (const auto& [path, reads] : memberReads) {
        EXPECT_EQ(reads, 1) << path;
    }
}

}  // namespace
}  // namespace sw::exporter
