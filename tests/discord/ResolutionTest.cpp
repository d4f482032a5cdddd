/*
 * Checks how typed ids and export scopes become the channels to export. parseIdList reads typed
 * ids, and resolveScopeChannels picks from a catalogue by scope. resolveManualChannels and
 * resolveGuildChannels read channels from the fake server and collect warnings, and
 * channelRecordFromJson refuses records with malformed fields. The Resolve tests run on
 * CatalogueWorldTest, using its server, context and user token.
 */
#include <gtest/gtest.h>

#include "CatalogueWorld.h"
#include "engine/discord/Catalogue.h"
#include "engine/discord/ChannelResolution.h"
#include "engine/discord/ChannelTypes.h"
#include "support/WrittenTexts.h"

using sw::discord::ChannelRecord;
using sw::discord::ExportScope;
using sw::discord::parseIdList;
using sw::discord::Resolution;
using sw::discord::resolveGuildChannels;
using sw::discord::resolveManualChannels;
using sw::discord::resolveScopeChannels;
using sw::discord::TokenKind;
using sw::discord::testing::CatalogueWorldTest;
using sw::discord::testing::id;
using sw::discord::testing::idsOf;

namespace {

// Turns small numbers into ids through the shared id helper, so expected lists follow the
// fixture's numbering.
std::vector<std::string> ids(std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) {
        out.push_back(id(n));
    }
    return out;
}

// A catalogue record named c plus its number, with the given channel type and guild id.
ChannelRecord record(int n, int type, std::string guildId) {
    ChannelRecord channel;
    channel.id = id(n);
    channel.name = "c" + std::to_string(n);
    channel.type = type;
    channel.guildId = std::move(guildId);
    return channel;
}

}  // namespace

TEST(ParseIdList, KeepsEachIdOfFifteenToTwentyFiveDigitsOnce) {
    // Splitting happens at commas, semicolons, newlines and spaces, including U+3000. The short 42
    // and the fourteen ones are dropped, as are the 26 threes, abc and a token ending in x. The
    // eighteen-digit id typed twice is kept once.
    const std::string eighteen = "123456789012345678";
    EXPECT_EQ(parseIdList(eighteen + ", 42;abc\u3000" + eighteen + ";" + std::string(14, '1') + " " +
                          std::string(25, '2') + "\n" + std::string(26, '3') + ",12345678901234567x"),
              (std::vector<std::string>{eighteen, std::string(25, '2')}));
    EXPECT_TRUE(parseIdList("").empty());
}

TEST(ResolveScopeChannels, EachScopeAndItsOptions) {
    // Records 1 to 4 belong to guild 7, 5 and 6 to guild 8, and 7 and 8 to guild 0.
    const std::vector<ChannelRecord> catalogue{record(1, 4, "7"),  record(2, 0, "7"),  record(3, 2, "7"),
                                               record(4, 15, "7"), record(5, 13, "8"), record(6, 0, "8"),
                                               record(7, 1, "0"),  record(8, 3, "0")};
    const std::vector<ChannelRecord> selected{record(4, 15, "7")};
    struct Case {
        ExportScope scope;
        std::vector<std::string> expected;
    } cases[] = {
        {{"channels", {}, true, true, false, ""}, ids({4})},
        {{"guild", {}, true, true, false, ""}, ids({4})},
        {{"guild", "7", true, true, false, ""}, ids({2, 3})},
        {{"all", {}, true, true, false, ""}, ids({2, 6, 7, 8})},
        {{"all", {}, true, true, true, ""}, ids({2, 3, 5, 6, 7, 8})},
        {{"all", {}, false, true, false, ""}, ids({7, 8})},
        {{"all", {}, true, false, false, ""}, ids({2, 6})},
        {{"dm", {}, true, true, false, ""}, ids({7, 8})},
        {{"unknown", {}, true, true, false, ""}, ids({4})},
    };
    // The channels, guild-without-id and unknown scopes give the selected list, and guild 7 gives
    // records 2 and 3. For all, the third flag adds 3 and 5, the first flag off leaves only the
    // guild-0 records, and the second flag off leaves only guild records.
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(resolveScopeChannels(c.scope, catalogue, selected)), c.expected) << c.scope.scope;
    }
}

using Resolve = CatalogueWorldTest;

TEST_F(Resolve, TypedIdsExpandCategoriesAndWarnAsWritten) {
    const std::vector<ChannelRecord> catalogue{record(320, 0, id(201))};
    // Warnings follow the order of the typed ids. 301 comes both from the category and typed
    // directly, yet appears once, and the catalogue copy of 320 is used as it is.
    const Resolution result = resolveManualChannels(
        *context_, USER_TOKEN, {id(300), id(308), id(303), id(307), id(777), id(320), id(301), "12a/../3"},
        catalogue);

    // The category keeps its text and announcement channels, in Discord's order; its forum and
    // media channel hold posts, not messages.
    EXPECT_EQ(idsOf(result.channels), ids({301, 304, 320}));
    // With no guild read, the guild name falls back to the guild id, while the category supplies
    // the parent name.
    const ChannelRecord& general = result.channels[0];
    EXPECT_EQ(general.parentName, "Text");
    EXPECT_EQ(general.guildId, id(200));
    EXPECT_EQ(general.guildName, id(200));
    EXPECT_EQ(writtenTexts(result.warnings),
              (std::vector<std::string>{
                  "分类 Voice only 下没有可导出的频道",
                  "论坛频道 Ideas 不能直接导出（其下线程需开启「线程包含模式」）",
                  "媒体频道 gallery 不能直接导出（其下线程需开启「线程包含模式」）",
                  "频道 " + id(777) + " 无法访问：找不到对应的资源。",
                  "频道 12a/../3 无法访问：ID 格式不正确（应为数字）。",
              }));
    EXPECT_TRUE(result.forums.empty());
    // The catalogue channel and the malformed id cost no request.
    for (const auto& path : requested()) {
        EXPECT_EQ(path.find(id(320)), std::string::npos);
        EXPECT_EQ(path.find("12a"), std::string::npos);
    }

    // With threads included the forum and the media channel are thread parents, and the warning
    // does not apply.
    const Resolution withThreads = resolveManualChannels(*context_, USER_TOKEN, {id(303), id(307)}, {}, true);
    EXPECT_TRUE(withThreads.channels.empty());
    EXPECT_TRUE(withThreads.warnings.empty());
    EXPECT_EQ(idsOf(withThreads.forums), ids({303, 307}));

    // A typed channel outside a category keeps its own guild as its guild name; a thread too.
    const Resolution thread = resolveManualChannels(*context_, USER_TOKEN, {id(312)}, {});
    ASSERT_EQ(thread.channels.size(), 1u);
    EXPECT_EQ(thread.channels[0].type, 11);
    EXPECT_EQ(thread.channels[0].parentId, id(301));
    // parentId is set from the channel while parentName stays empty.
    EXPECT_FALSE(thread.channels[0].parentName);
    EXPECT_EQ(thread.channels[0].guildName, id(200));
}

TEST_F(Resolve, WholeGuildFromTheCatalogueOrFromDiscord) {
    // Connecting fills the channel catalogue first, so resolving from it sends no request at all.
    const auto connected = sw::discord::connectWithToken(*context_, USER_TOKEN, TokenKind::User);
    ASSERT_TRUE(connected.ok);
    server_.clearRequests();
    const Resolution cached =
        resolveGuildChannels(*context_, USER_TOKEN, id(200), *connected.writes.channels);
    EXPECT_EQ(idsOf(cached.channels), ids({301, 304, 310}));
    EXPECT_TRUE(server_.requests().empty());

    // With an empty catalogue the guild is read from the server, which brings the real guild name
    // and category name, and with threads included the forum and media channels come back as
    // thread parents.
    const Resolution read = resolveGuildChannels(*context_, USER_TOKEN, id(200), {}, true);
    EXPECT_EQ(idsOf(read.channels), ids({301, 304, 310}));
    EXPECT_EQ(idsOf(read.forums), ids({303, 307}));
    EXPECT_EQ(read.channels[0].guildName, "Discord");
    EXPECT_EQ(read.channels[0].parentName, "Text");

    // A guild that cannot be read gives no channels and a single warning in the same form as a
    // missing channel.
    const Resolution missing = resolveGuildChannels(*context_, USER_TOKEN, id(250), {});
    EXPECT_TRUE(missing.channels.empty());
    EXPECT_EQ(writtenTexts(missing.warnings),
              std::vector<std::string>{"服务器 " + id(250) + " 无法访问：找不到对应的资源。"});
}

TEST(ChannelRecordFromJson, TakesOnlyRecordsWhoseIdsAreDigits) {
    namespace json = boost::json;
    const auto read = [](const char* text) { return sw::discord::channelRecordFromJson(json::parse(text)); };
    // On the way back out, toJson drops the null topic; the direct-message record without a name
    // takes its id as its name.
    const auto full = read(R"({"id":"301","name":"general","type":0,"parentId":"300","parentName":"Text",
                               "position":2,"guildId":"200","guildName":"Guild","topic":null,"nsfw":false})");
    ASSERT_TRUE(full);
    EXPECT_EQ(sw::discord::toJson(*full),
              json::parse(R"({"id":"301","name":"general","type":0,"parentId":"300",
        "parentName":"Text","position":2,"guildId":"200","guildName":"Guild","nsfw":false})"));
    const auto dm = read(R"({"id":"400","type":1})");
    ASSERT_TRUE(dm);
    EXPECT_EQ(dm->name, "400");
    EXPECT_TRUE(dm->isDirectMessage());
    // Refused: a missing id, ids with letters or path signs, a 30-digit id, a numeric id, a string
    // type, guild or parent ids that are not digits, a non-bool nsfw, and an array.
    for (const char* bad : {R"({"name":"x"})", R"({"id":"30a"})", R"({"id":"../1"})",
                            R"({"id":"123456789012345678901234567890"})", R"({"id":301})",
                            R"({"id":"1","type":"0"})", R"({"id":"1","guildId":"2/3"})",
                            R"({"id":"1","parentId":"x"})", R"({"id":"1","nsfw":"yes"})", "[1]"}) {
        EXPECT_FALSE(read(bad)) << bad;
    }
}
