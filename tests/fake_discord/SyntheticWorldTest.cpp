/*
 * Tests the generated world. syntheticMessages(count, seed) must give equal output for equal seeds
 * and different output for different ones. Its messages must together show a fixed list of message
 * types, embed kinds, markup markers and optional fields, and each reply must carry a copy of its
 * target in a fixed form. The last test builds a whole synthetic world, serves it, and walks from
 * a guild to a channel to a message page and on to an attachment file, checking that media
 * addresses resolve on the running server.
 */
#include <gtest/gtest.h>

#include <set>

#include "FakeDiscordClient.h"

namespace json = boost::json;
using sw::fake::World;
using sw::fake::testing::Served;

TEST(SyntheticWorld, IsTheSameForTheSameSeed) {
    // Changing only the seed, from 7 to 8, must change the list.
    EXPECT_EQ(World::syntheticMessages(300, 7), World::syntheticMessages(300, 7));
    EXPECT_NE(World::syntheticMessages(300, 7), World::syntheticMessages(300, 8));
}

TEST(SyntheticWorld, HoldsTheWholeMixWithConsistentReferences) {
    // Called without a seed; the test expects these 2000 messages to contain every feature named
    // in the final loop.
    const auto messages = World::syntheticMessages(2000);
    // Collects one label per feature seen, such as "type 19", "embed rich" or a markup marker; the
    // final loop demands every expected label.
    std::set<std::string> seen;
    // Filled as the loop advances, so a lookup only finds messages that come before the current
    // one.
    std::map<std::string, std::size_t> indexById;
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i].as_object();
        const auto id = std::string(m.at("id").as_string());
        // Ids are numeric strings that must strictly rise from message to message.
        EXPECT_GT(std::stoull(id), previous);
        previous = std::stoull(id);
        indexById[id] = i;
        seen.insert("type " + std::to_string(m.at("type").as_int64()));
        for (const auto& embed : m.at("embeds").as_array()) {
            seen.insert("embed " + std::string(embed.at("type").as_string()));
        }
        const auto content = std::string(m.at("content").as_string());
        // A marker counts when it appears anywhere in the content; a role mention "<@&" also
        // matches "<@", so seeing it marks both.
        for (const auto* marker :
             {"**", "||", "```", "> ", "<@", "<@&", "<#", "<a:", "<t:", "](http", "# "}) {
            if (content.find(marker) != std::string::npos) {
                seen.insert(marker);
            }
        }
        for (const auto* field :
             {"attachments", "reactions", "sticker_items", "poll", "message_snapshots", "interaction"}) {
            const auto* value = m.if_contains(field);
            // A field counts only when present and not an empty list, so an empty attachments
            // array is ignored.
            if (value != nullptr && !(value->is_array() && value->as_array().empty())) {
                seen.insert(field);
            }
        }
        if (!m.at("edited_timestamp").is_null()) {
            seen.insert("edited");
        }
        if (const auto* reactions = m.if_contains("reactions")) {
            for (const auto& reaction : reactions->as_array()) {
                // A reaction is a burst one when its count_details.burst count is above zero.
                if (reaction.at("count_details").at("burst").as_int64() > 0) {
                    seen.insert("burst reaction");
                }
            }
        }
        // These fields count by mere presence, whatever their value.
        for (const auto* field : {"thread", "interaction_metadata", "webhook_id", "application_id"}) {
            if (m.contains(field)) {
                seen.insert(field);
            }
        }
        // Type 19 is a reply: it must have message_reference and a referenced_message member,
        // which is either null or a copy of its target.
        if (m.at("type").as_int64() == 19) {
            const auto target = std::string(m.at("message_reference").at("message_id").as_string());
            ASSERT_TRUE(m.contains("referenced_message")) << id;
            if (m.at("referenced_message").is_null()) {
                // The original was deleted.
                EXPECT_FALSE(indexById.contains(target)) << id;
                seen.insert("deleted original");
                continue;
            }
            // The target must already be indexed, so replies only point back to earlier messages.
            ASSERT_TRUE(indexById.contains(target)) << "reply to a later or unknown message " << id;
            // The copy is the original without its reactions and its own referenced message.
            auto original = messages[indexById[target]].as_object();
            original.erase("reactions");
            original.erase("referenced_message");
            // The copy must equal the original minus those two members, with every other member
            // intact.
            EXPECT_EQ(m.at("referenced_message"), original) << id;
        }
    }
    for (const auto* expected : {"type 0",
                                 "type 6",
                                 "type 7",
                                 "type 8",
                                 "type 18",
                                 "type 19",
                                 "type 20",
                                 "type 46",
                                 "embed rich",
                                 "embed link",
                                 "embed image",
                                 "embed video",
                                 "embed poll_result",
                                 "**",
                                 "||",
                                 "```",
                                 "> ",
                                 "<@",
                                 "<@&",
                                 "<#",
                                 "<a:",
                                 "<t:",
                                 "](http",
                                 "# ",
                                 "attachments",
                                 "reactions",
                                 "sticker_items",
                                 "poll",
                                 "message_snapshots",
                                 "interaction",
                                 "interaction_metadata",
                                 "application_id",
                                 "webhook_id",
                                 "thread",
                                 "deleted original",
                                 "burst reaction",
                                 "edited"}) {
        // Each label must be seen at least once across the 2000 messages.
        EXPECT_TRUE(seen.contains(expected)) << expected;
    }
}

TEST(SyntheticWorld, MediaAddressesPointAtTheServer) {
    // 300 generated messages with seed 2, served by a running server.
    Served served(World::synthetic(300, 2));
    const auto guild = std::string(served.api("/users/@me/guilds").at(0).at("id").as_string());
    const auto channels = served.api("/guilds/" + guild + "/channels").as_array();
    // Takes the second channel the guild lists; the test expects that channel to hold messages
    // with attachments.
    const auto channel = std::string(channels.at(1).at("id").as_string());
    const auto messages = served.api("/channels/" + channel + "/messages?limit=100").as_array();
    std::string url;
    // Keeps the last attachment url on the page; with none, url stays empty and the prefix check
    // below fails.
    for (const auto& message : messages) {
        for (const auto& attachment : message.at("attachments").as_array()) {
            url = std::string(attachment.at("url").as_string());
        }
    }
    // rfind at position 0 tests that url starts with the origin followed by /attachments/.
    ASSERT_EQ(url.rfind(served.server().origin() + "/attachments/", 0), 0u) << url;
    // The path after the origin must be served with 200 and a non-empty body.
    const auto file = served.get(url.substr(served.server().origin().size()), "");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_FALSE(file->body.empty());
    // The synthetic world also accepts the bot token, and the user it answers with has bot set to
    // true.
    EXPECT_EQ(served.api("/users/@me", 200, "Bot bot-token").at("bot"), true);
}
