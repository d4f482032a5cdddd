/*
 * Builds the shared fixture for the export tests: a JSON world that the fake Discord server loads,
 * a helper that makes channel records matching that world, a lister of output files, and a test
 * base that starts the server before each test. ExportWorldTest sets the zone to UTC and serves
 * the given world. It wraps the HTTP client and the server's origins in one ApiContext, which
 * tests hand to the exporter. The ids in record and the ids in the world must agree, because tests
 * select channels by record and the server answers by id. requestsTo reads the server's request
 * log, which tests clear between runs.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/discord/ApiContext.h"
#include "engine/discord/ChannelRecord.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/net/HttpClient.h"
#include "support/TestFiles.h"
#include "support/TimeZoneGuard.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace sw::exporter::testing {

// Message ids of 2024-01-01 at 00:01 to 00:05 UTC.
inline constexpr const char* M1 = "1191169165885440000";
// Consecutive ids differ by 251658240000, which is 60000 << 22: one minute of the millisecond
// timestamp that a Discord snowflake keeps above bit 22.
inline constexpr const char* M2 = "1191169417543680000";
inline constexpr const char* M3 = "1191169669201920000";
inline constexpr const char* M4 = "1191169920860160000";
inline constexpr const char* M5 = "1191170172518400000";

// A guild with a category, a channel of five messages, an empty channel, a forum and a thread, and
// a direct message with Bob, whose global name is "Bobby".
inline std::string exportWorld(const std::string& longText = std::string(900, 'x')) {
    // Splices the five ids and longText into a raw string. longText lands in M2's content, so its
    // length sets how large that message, and every document holding it, becomes. The no-guild
    // token is denied the guild path, and only cat.png has content under cdn. M1 and M2 are reused
    // as ids in the thread and the DM, which keep their own message lists.
    return R"({
  "tokens": [{"token": "user-token", "user_id": "100"},
             {"token": "no-guild", "user_id": "100", "denied_paths": ["/guilds/200"]}],
  "users": [{"id": "100", "username": "alice", "global_name": "Alice", "discriminator": "0", "avatar": null},
            {"id": "101", "username": "bob", "global_name": "Bobby", "discriminator": "0", "avatar": null}],
  "guilds": [{"id": "200", "name": "Guild", "icon": null,
    "roles": [{"id": "200", "name": "@everyone", "color": 0, "position": 0},
              {"id": "201", "name": "Red", "color": 16711680, "position": 1}],
    "members": [{"user": {"id": "100", "username": "alice"}, "nick": "Ally", "roles": ["201"]},
                {"user": {"id": "101", "username": "bob"}, "nick": "Bobster", "roles": []}],
    "channels": [{"id": "300", "type": 4, "name": "Text", "position": 0},
                 {"id": "301", "type": 0, "name": "general", "parent_id": "300", "position": 0},
                 {"id": "302", "type": 0, "name": "quiet", "parent_id": "300", "position": 1},
                 {"id": "303", "type": 11, "name": "a thread", "parent_id": "301",
                  "thread_metadata": {"archived": false, "archive_timestamp": "2024-01-01T00:00:00+00:00"}},
                 {"id": "304", "type": 15, "name": "forum", "position": 2}]}],
  "direct_channels": [{"id": "400", "type": 1, "recipients": [{"id": "101", "username": "bob", "global_name": "Bobby"}]}],
  "messages": {
    "301": [{"id": ")" +
           std::string(M1) + R"(", "author": "100", "content": "first"},
            {"id": ")" +
           std::string(M2) + R"(", "author": "101", "content": "second )" + longText + R"("},
            {"id": ")" +
           std::string(M3) + R"(", "author": "100", "content": "third <@101> and <@101>",
             "mentions": [{"id": "101", "username": "bob", "global_name": "Bobby"}]},
            {"id": ")" +
           std::string(M4) + R"(", "author": "101", "content": "fourth",
             "attachments": [{"id": "1", "filename": "cat.png", "url": "{origin}/attachments/301/1/cat.png?ex=1&is=2&hm=3"},
                             {"id": "2", "filename": "gone.png", "url": "{origin}/attachments/301/2/gone.png"}]},
            {"id": ")" +
           std::string(M5) + R"(", "author": "100", "content": "fifth"}],
    "303": [{"id": ")" +
           std::string(M2) + R"(", "author": "100", "content": "in the thread"}],
    "400": [{"id": ")" +
           std::string(M1) + R"(", "author": "100", "content": "hi <@101>",
             "mentions": [{"id": "101", "username": "bob", "global_name": "Bobby"}]}]
  },
  "cdn": [{"path": "/attachments/301/1/cat.png", "content_type": "image/png", "text": "PNG"}]
})";
}

// The catalogue record of a channel of the world's guild, in its category "Text".
inline discord::ChannelRecord record(std::string id, std::string name, int type = 0) {
    // The fields match the world: parent 300 is the category Text and guild 200 is Guild, so a
    // record made for 301 or 302 names the same place the server reports.
    discord::ChannelRecord channel;
    channel.id = std::move(id);
    channel.name = std::move(name);
    channel.type = type;
    channel.parentId = "300";
    channel.parentName = "Text";
    channel.guildId = "200";
    channel.guildName = "Guild";
    return channel;
}

using sw::testing::readFile;

// Every file below a folder, relative, sorted.
inline std::vector<std::string> filesBelow(const std::filesystem::path& folder) {
    // Returns an empty list when the folder is missing and skips directories, so two trees compare
    // by their files alone.
    std::vector<std::string> files;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(std::filesystem::relative(entry.path(), folder).string());
            }
        }
    }
    // Sorting makes the list independent of directory iteration order, so lists from two folders
    // compare equal when they hold the same names.
    std::sort(files.begin(), files.end());
    return files;
}

// fake-discord serving exportWorld, a client context without jitter, a scratch folder, UTC.
class ExportWorldTest : public ::testing::Test {
  protected:
    // Starts the server before building the context, because the context needs the server's
    // origins; the jitter function always returns zero, so no random delay is added.
    explicit ExportWorldTest(const std::string& world = exportWorld())
        : zone_("UTC0"), server_(fake::World::fromJson(world)) {
        server_.start();
        api_ = std::make_shared<const discord::ApiContext>(discord::ApiContext{
            http_, discord::Endpoints::forOrigins(server_.origin(), server_.mediaOrigin()),
            discord::SystemClock::instance(), [] { return std::chrono::milliseconds{0}; }});
    }
    // Calls the static DiscordApiClient::clearAll after every test, so that whatever it holds
    // across clients does not outlast the test that made it.
    ~ExportWorldTest() override { discord::DiscordApiClient::clearAll(); }

    // Counts logged requests whose path contains pathPart anywhere, so "/members/" counts every
    // member read; the log runs from server start or from the last clearRequests.
    std::size_t requestsTo(std::string_view pathPart) const {
        std::size_t count = 0;
        for (const auto& request : server_.requests()) {
            count += request.path.find(pathPart) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Declared first so the zone is UTC before the server and every later member exist; members
    // are built in declaration order, not in the order of the initializer list.
    TimeZoneGuard zone_;
    fake::FakeDiscord server_;
    net::HttpClient http_;
    std::shared_ptr<const discord::ApiContext> api_;
    // scratch_ must stay declared before folder_, which reads its path during construction.
    const sw::testing::TemporaryFolder scratch_{"export"};
    const std::filesystem::path folder_ = scratch_.path();
};

}  // namespace sw::exporter::testing
