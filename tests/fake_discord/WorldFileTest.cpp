/*
 * Tests loading of world files. The shared SMALL_WORLD example and the example file in the source
 * tree must load with the expected contents. Each malformed world must raise WorldError whose text
 * names where the fault lies, and fromFile must put the file path in front of that text. Replies
 * must get a referenced_message built from their target by fixed rules. errorOf reduces a load to
 * its error text, and world builds a minimal valid world for one case to extend.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SmallWorld.h"
#include "support/TestFiles.h"
#include "tools/fake-discord/World.h"

using sw::fake::World;
using sw::fake::WorldError;

namespace {

// Returns the WorldError text, or "(accepted)" when loading succeeds; any other exception type
// escapes and fails the test.
std::string errorOf(const std::string& text) {
    try {
        World::fromJson(text);
    } catch (const WorldError& error) {
        return error.what();
    }
    return "(accepted)";
}

// A minimal valid world with `extra` members added to it.
std::string world(const std::string& extra) {
    // One token and the user it names is the least that passes validation; extra is joined with a
    // comma only when given.
    return R"({"tokens": [{"token": "t", "user_id": "1"}], "users": [{"id": "1", "username": "a"}])" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

}  // namespace

TEST(WorldFile, AcceptsTheDocumentedExample) {
    const auto loaded = World::fromJson(SMALL_WORLD);
    // Grants are looked up by the token's full text, Bot prefix included.
    EXPECT_NE(loaded.grant("Bot bot-token"), nullptr);
    EXPECT_TRUE(loaded.grant("Bot bot-token")->bot);
    // Channel 301 holds the two messages written for it.
    EXPECT_EQ(loaded.channel("301")->messages->size(), 2u);
    // A world with no guilds loads with an empty guild list.
    EXPECT_EQ(World::fromJson(world("")).data().guilds.size(), 0u);
}

TEST(WorldFile, FaultsAreNamedWithTheirPlace) {
    // Cases cover JSON syntax faults with their line, missing or wrongly typed members, unknown
    // users or channels, duplicate ids and codes, thread rules, CDN entries, boolean flags and
    // search_not_ready settings; most expected texts begin with the path of the faulty member,
    // like guilds[0].channels[1].
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"{\"tokens\": [", "world file is not valid JSON (line 1)"},
        {"{\n\"tokens\": 1,\n}", "world file is not valid JSON (line 3)"},
        {"[]", "world file: top level: expected an object"},
        {"{}", "world file: top level: missing \"tokens\""},
        {R"({"tokens": []})", "tokens: at least one token is needed"},
        {R"({"tokens": [{"token": "t", "user_id": "2"}]})", "tokens[0].user_id: no user 2 in \"users\""},
        {R"({"tokens": [{"token": "t", "user_id": 1}]})", "tokens[0].user_id: expected a snowflake"},
        {world(R"("guilds": [{"name": "g"}])"), "guilds[0]: missing \"id\""},
        {world(R"("guilds": {"id": "5"})"), "guilds: expected a list"},
        {world(R"("guilds": [{"id": "x5", "name": "g"}])"), "guilds[0].id: expected a snowflake"},
        {world(
             R"("guilds": [{"id": "5", "name": "g", "channels": [{"id": "6", "type": 0}, {"id": "6", "type": 2}]}])"),
         "guilds[0].channels[1]: duplicate channel id 6"},
        {world(R"("guilds": [{"id": "5", "name": "g", "channels": [{"id": "6", "type": "text"}]}])"),
         "guilds[0].channels[0].type: expected a channel type number"},
        {world(
             R"("guilds": [{"id": "5", "name": "g", "channels": [{"id": "6", "type": 11, "parent_id": "7"}]}])"),
         "guilds[0].channels[0]: thread parent 7 is not a channel of this guild"},
        {world(
             R"("guilds": [{"id": "5", "name": "g", "channels": [{"id": "6", "type": 0}, {"id": "7", "type": 11, "parent_id": "6"}]}])"),
         "guilds[0].channels[1]: missing \"thread_metadata\""},
        {world(R"("direct_channels": [{"id": "6", "type": 0, "recipients": []}])"),
         "direct_channels[0].type: a direct channel has type 1 or 3"},
        {world(R"("messages": {"9": []})"), "messages.9: no channel with this id in the world"},
        {world(
             R"("direct_channels": [{"id": "6", "type": 1, "recipients": []}], "messages": {"6": [{"id": "1", "author": "1"}, {"id": "1", "author": "1"}]})"),
         "messages.6[1]: duplicate message id 1"},
        {world(
             R"("direct_channels": [{"id": "6", "type": 1, "recipients": []}], "messages": {"6": [{"id": "1", "author": "3"}]})"),
         "messages.6[0].author: no user 3 in \"users\""},
        {world(
             R"("direct_channels": [{"id": "6", "type": 1, "recipients": []}], "messages": {"6": [{"id": "1"}]})"),
         "messages.6[0]: missing \"author\""},
        {world(R"("cdn": [{"path": "/a.png", "base64": "###="}])"), "cdn[0].base64: not Base64"},
        {world(R"("cdn": [{"path": "a.png", "text": "x"}])"), "cdn[0].path: a CDN path begins with \"/\""},
        {world(R"("cdn": [{"path": "/a.png"}])"), "cdn[0]: give exactly one of \"text\" and \"base64\""},
        {world(R"("invites": [{"code": "x"}, {"code": "x"}])"), "invites[1]: duplicate invite code \"x\""},
        {world(R"("placeholder_media": "yes")"), "placeholder_media: expected true or false"},
        {world(R"("signed_attachments": "no")"), "signed_attachments: expected true or false"},
        {world(
             R"("direct_channels": [{"id": "6", "type": 1, "recipients": []}], "messages": {"6": [{"id": "1", "author": "1", "attachments_expired": 1}]})"),
         "messages.6[0].attachments_expired: expected true or false"},
        {world(
             R"("direct_channels": [{"id": "6", "type": 1, "recipients": []}], "messages": {"6": [{"id": "1", "author": "1", "reactions": [{"emoji": {"name": "x"}, "burst_users": ["4"]}]}]})"),
         "messages.6[0].reactions[0].burst_users[0]: no user 4 in \"users\""},
        {world(R"("search_not_ready": [{"channel_id": "9"}])"),
         "search_not_ready[0].channel_id: no guild channel with this id in the world"},
        {world(
             R"("guilds": [{"id": "5", "name": "g", "channels": [{"id": "6", "type": 0}]}], "search_not_ready": [{"channel_id": "6", "answers": 0}])"),
         "search_not_ready[0].answers: expected a whole number of at least 1"},
        {world(
             R"("guilds": [{"id": "5", "name": "g", "channels": [{"id": "6", "type": 0}, {"id": "7", "type": 12, "parent_id": "6", "member_ids": ["x"]}]}])"),
         "guilds[0].channels[1].member_ids[0]: expected a snowflake"},
    };
    for (const auto& c : cases) {
        // Matched as a substring, so the actual message may carry more text around the expected
        // part; errorOf runs again only to print what came back.
        EXPECT_NE(errorOf(c.text).find(c.expected), std::string::npos)
            << "world: " << c.text << "\n got: " << errorOf(c.text) << "\n expected: " << c.expected;
    }
}

TEST(WorldFile, FromFileNamesTheFile) {
    const sw::testing::TemporaryFolder folder("world-file");
    const auto path = folder / "world.json";
    // The file holds a world whose tokens is a number, so loading fails on the first member.
    std::ofstream(path) << "{\"tokens\": 3}";
    try {
        World::fromFile(path.string());
        ADD_FAILURE() << "accepted";
    } catch (const WorldError& error) {
        // Compared in full: the path, then ": world file: ", then the fault.
        EXPECT_EQ(std::string(error.what()), path.string() + ": world file: tokens: expected a list");
    }
    std::filesystem::remove(path);
    // With the file gone, loading must still raise WorldError rather than another exception type.
    EXPECT_THROW(World::fromFile(path.string()), WorldError);
}

TEST(WorldFile, TheReadmeExampleServes) {
    // The example file is found through SCROLLWISE_SOURCE_DIR; the test fails rather than skips
    // when that variable is unset.
    const char* source = std::getenv("SCROLLWISE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto loaded = World::fromFile(std::string(source) + "/tools/fake-discord/example-world.json");
    EXPECT_EQ(loaded.grant("user-token")->userId, "100");
    // Thread 303 must carry guild_id 200 in its loaded object.
    EXPECT_EQ(loaded.channel("303")->object.at("guild_id"), "200");
    EXPECT_EQ(loaded.channel("301")->messages->size(), 1u);
}

TEST(WorldFile, RepliesGetTheirReferencedMessageAsDiscordSendsIt) {
    // Messages at indexes 1 to 5 are replies: to the original, to a reply, to the missing id 9,
    // one with referenced_message already written, and one marked referenced_message_unfetched.
    const auto loaded =
        World::fromJson(world(R"("direct_channels": [{"id": "6", "type": 1, "recipients": []}],
        "messages": {"6": [
          {"id": "10", "author": "1", "content": "original", "reactions": [{"emoji": {"id": null, "name": "x"}, "users": ["1"]}]},
          {"id": "11", "author": "1", "type": 19, "message_reference": {"message_id": "10"}},
          {"id": "12", "author": "1", "type": 19, "message_reference": {"message_id": "11"}},
          {"id": "13", "author": "1", "type": 19, "message_reference": {"message_id": "9"}},
          {"id": "14", "author": "1", "type": 19, "message_reference": {"message_id": "10"}, "referenced_message": {"id": "10"}},
          {"id": "15", "author": "1", "type": 19, "message_reference": {"message_id": "10"}, "referenced_message_unfetched": true}]})"));
    const auto& messages = *loaded.channel("6")->messages;
    // Reads the referenced_message of the message at an index; at() throws when the member is
    // absent.
    const auto referenced = [&](std::size_t index) {
        return messages.messageAt(index).at("referenced_message");
    };
    // The copy keeps the original's content but drops its reactions.
    EXPECT_EQ(referenced(1).at("content"), "original");
    EXPECT_FALSE(referenced(1).as_object().contains("reactions"));
    // A reply to a reply: the nested message carries no referenced message of its own.
    EXPECT_EQ(referenced(2).at("id"), "11");
    EXPECT_FALSE(referenced(2).as_object().contains("referenced_message"));
    // Target 9 does not exist, so the reference is null, as for a deleted original.
    EXPECT_TRUE(referenced(3).is_null());
    // A referenced_message written in the world is kept as given, not replaced by the full
    // original.
    EXPECT_EQ(referenced(4), boost::json::parse(R"({"id": "10"})"));
    // Not loaded by Discord: no field at all, told apart from a deleted original's null.
    EXPECT_FALSE(messages.messageAt(5).contains("referenced_message"));
    // The marker itself is removed once it has been applied.
    EXPECT_FALSE(messages.messageAt(5).contains("referenced_message_unfetched"));
}
