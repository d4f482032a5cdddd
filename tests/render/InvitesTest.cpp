/*
 * Covers invite handling. extractInviteCodes finds the codes of bare short invite links in message
 * text for a given Endpoints. normalizeInvite turns a parsed invite record into display data with
 * guild, channel and icon addresses. The Endpoints value decides which address counts as the
 * short-link host, so a local origin replaces discord.gg.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/model/Parse.h"
#include "engine/render/message/Invites.h"

using namespace sw::render;
using sw::discord::Endpoints;

// Codes are kept in first-seen order without repeats. A link counts only when the code ends at
// whitespace, a slash or trailing punctuation. A query, a hyphen, a closing bracket, an empty
// code, the longer invite form, and the host inside another path all disqualify it.
TEST(ExtractInviteCodes, ShortLinksInOrderWithoutRepeats) {
    struct Case {
        const char* content;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"join https://discord.gg/abc_123 and http://discord.gg/XYZ/ now", {"abc_123", "XYZ"}},
        {"twice https://discord.gg/abc, https://discord.gg/abc.",
         {"abc"}},                         // closing punctuation is not part
        {"(https://discord.gg/abc)", {}},  // the ")" stays in the link, so it is no bare short link
        {"https://discord.gg/abc?event=1 https://discord.gg/a-b https://discord.gg/", {}},
        {"https://discord.com/invite/abc https://example.com/discord.gg/abc", {}},
        {"no\u00A0https://discord.gg/ab\u00A0cd", {"ab"}},  // a no-break space ends a link
        {"", {}},
    };
    const Endpoints discord;
    for (const auto& c : cases) {
        EXPECT_EQ(extractInviteCodes(c.content, discord), c.codes) << c.content;
    }
    // With a local origin, links on that origin count and discord.gg links no longer do.
    const auto local = Endpoints::forOrigin("http://127.0.0.1:8123");
    EXPECT_EQ(extractInviteCodes("http://127.0.0.1:8123/code1 https://discord.gg/code2", local),
              std::vector<std::string>{"code1"});
}

// The guild icon hash a_i yields a .gif address at size 512. The text channel (type 0) is not
// direct and gets no icon address.
TEST(NormalizeInvite, GuildAndChannelWithIcons) {
    const Endpoints discord;
    auto invite = sw::model::parseInvite(boost::json::parse(R"({
        "code": "abc", "guild": {"id": "1", "name": "Hall", "icon": "a_i"},
        "channel": {"id": "2", "name": "general", "type": 0}})"));
    auto shown = normalizeInvite(invite, "abc", discord);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->code, "abc");
    EXPECT_EQ(shown->guild.id, "1");
    EXPECT_EQ(shown->guild.name, "Hall");
    EXPECT_EQ(shown->guild.iconUrl, "https://cdn.discordapp.com/icons/1/a_i.gif?size=512");
    ASSERT_TRUE(shown->channel);
    EXPECT_EQ(shown->channel->name, "general");
    EXPECT_FALSE(shown->channel->isDirect);
    EXPECT_EQ(shown->channel->iconUrl, "");
}

// Without a guild, the result gets id "0", the name "Direct Messages" and no icon. The type 3
// channel is direct, and its icon becomes a channel-icons .png address. A record holding only a
// code still normalizes but has no channel, while a missing record gives nothing.
TEST(NormalizeInvite, GroupInviteWithoutGuildAndMissingRecord) {
    const Endpoints discord;
    auto invite = sw::model::parseInvite(boost::json::parse(
        R"({"code": "g", "channel": {"id": "3", "name": "friends", "type": 3, "icon": "c"}})"));
    auto shown = normalizeInvite(invite, "g", discord);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->guild.id, "0");
    EXPECT_EQ(shown->guild.name, "Direct Messages");
    EXPECT_EQ(shown->guild.iconUrl, "");
    ASSERT_TRUE(shown->channel);
    EXPECT_TRUE(shown->channel->isDirect);
    EXPECT_EQ(shown->channel->iconUrl, "https://cdn.discordapp.com/channel-icons/3/c.png?size=512");

    auto bare = normalizeInvite(sw::model::parseInvite(boost::json::parse(R"({"code": "x"})")), "x", discord);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->channel);
    EXPECT_FALSE(normalizeInvite(std::nullopt, "x", discord));
}
