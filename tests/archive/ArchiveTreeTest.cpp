/*
 * Tests readArchiveTree, which reads the channels and messages ArchiveStore wrote back as guilds
 * holding categories, channels and threads, with message counts and first and last timestamps.
 * outline flattens the tree into indented lines so a whole tree compares in one vector equality.
 * message builds minimal archived messages whose timestamp seconds are the id.
 */
#include <gtest/gtest.h>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchiveStore.h"
#include "engine/archive/ArchiveTree.h"
#include "support/TestFiles.h"

namespace sw::archive {
namespace {

// One line per node, indented by depth: guilds, categories ("[name]", "[]" for none), channels
// and threads with their counts.
std::vector<std::string> outline(const ArchiveTree& tree) {
    // Lines follow the vectors' order, so the comparison checks the order readArchiveTree chose,
    // not only the contents.
    std::vector<std::string> lines;
    for (const TreeGuild& guild : tree.guilds) {
        lines.push_back(guild.name + " " + std::to_string(guild.messageCount));
        for (const TreeCategory& category : guild.categories) {
            lines.push_back("  [" + category.name + "]");
            for (const TreeChannel& channel : category.channels) {
                lines.push_back("    " + channel.name + " " + std::to_string(channel.messageCount));
                for (const TreeChannel& thread : channel.threads) {
                    lines.push_back("      " + thread.name + " " + std::to_string(thread.messageCount));
                }
            }
        }
    }
    return lines;
}

ArchivedMessage message(const std::string& id, const std::string& channelId, const std::string& guildId) {
    ArchivedMessage archived;
    archived.message.id = id;
    archived.message.type = 0;
    // The id is pasted in as the seconds digit, so ids must be single digits: "1" gives
    // 2024-01-01T00:00:01+00:00.
    archived.message.timestamp = "2024-01-01T00:00:0" + id + "+00:00";
    archived.message.content = "text";
    archived.json = R"({"id":")" + id + R"("})";
    archived.channelId = channelId;
    archived.guildId = guildId;
    return archived;
}

TEST(ArchiveTree, NestsCategoriesChannelsAndThreadsWithCountsAndPutsDirectMessagesLast) {
    const sw::testing::TemporaryFolder folder{"archive-tree"};
    {
        ArchiveStore store(folder / "archive.sqlite");
        const ArchivedGuild guild{"10", "Guild", std::nullopt, {}};
        const ArchivedGuild direct{"0", "Direct Messages", std::nullopt, {}};
        store.writeChannel(direct, {"50", "0", std::nullopt, 1, "bob", {}, {}, {}});
        // "second" is written before "first", with 2 and 1 in the field after the category name;
        // the outline lists "first" first, so order does not follow write order.
        store.writeChannel(guild, {"22", "10", "30", 0, "second", "Text", 2, {}});
        store.writeChannel(guild, {"21", "10", "30", 0, "first", "Text", 1, {}});
        store.writeChannel(guild, {"23", "10", std::nullopt, 0, "lobby", {}, 0, {}});
        store.writeChannel(guild, {"24", "10", "31", 0, "notes", "Archive", 0, {}});
        store.writeChannel(guild, {"41", "10", "21", 11, "a thread", "first", {}, {}});
        // A thread exported without its channel hangs under the channel's name.
        store.writeChannel(guild, {"42", "10", "25", 11, "lonely thread", "forum", {}, {}});
        // Channel 21 gets two messages, threads 41 and 42 one each, and DM 50 one. The guild's 4
        // is 2 + 1 + 1, so thread messages count toward their guild, and the tree's total is 5.
        store.writePage({message("1", "21", "10"), message("2", "21", "10"), message("3", "41", "10"),
                         message("4", "42", "10"), message("5", "50", "0")});
    }
    auto database = openArchiveForReading(folder / "archive.sqlite");
    const ArchiveTree tree = readArchiveTree(*database);
    EXPECT_EQ(tree.messageCount, 5);
    EXPECT_EQ(outline(tree), (std::vector<std::string>{
                                 "Guild 4",
                                 "  []",
                                 "    lobby 0",
                                 "    forum 0",
                                 "      lonely thread 1",
                                 "  [Archive]",
                                 "    notes 0",
                                 "  [Text]",
                                 "    first 2",
                                 "      a thread 1",
                                 "    second 0",
                                 "Direct Messages 1",
                                 "  []",
                                 "    bob 1",
                             }));
    // categories[2] is "[Text]" and channels[0] is "first", per the outline's order; its
    // timestamps come from messages "1" and "2". "second" has no messages, so it has no first
    // timestamp.
    const TreeChannel& first = tree.guilds[0].categories[2].channels[0];
    EXPECT_EQ(first.firstTimestamp, "2024-01-01T00:00:01+00:00");
    EXPECT_EQ(first.lastTimestamp, "2024-01-01T00:00:02+00:00");
    EXPECT_EQ(tree.guilds[0].categories[2].channels[1].firstTimestamp, std::nullopt);
}

}  // namespace
}  // namespace sw::archive
