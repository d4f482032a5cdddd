/*
 * Checks the address builders for the chat service's content hosts and the URL filter applied when
 * rendering messages. processUrl turns script and HTML data addresses into '#', even behind
 * leading spaces, control characters or a tab inside the scheme. It passes image data addresses
 * and yields nothing for an empty or absent one. The avatar tests fix the order of preference:
 * guild avatar, then account avatar, then discriminator, then a default taken from the id. The
 * other builders pick an extension, a size query or another host by type, and Endpoints::forOrigin
 * swaps the whole origin.
 */
#include <gtest/gtest.h>

#include "engine/discord/CdnAddresses.h"
#include "engine/render/message/ProcessUrl.h"

using namespace sw::discord;
using namespace sw::render;

namespace {
// Default construction gives the public hosts seen in every expected string below.
const Endpoints DISCORD;  // the real hosts: addresses are only built, never fetched
}

TEST(ProcessUrl, NeutralisesScriptAddresses) {
    struct Case {
        std::optional<std::string> url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"  JavaScript:alert(1)", "#"},
        {"data:text/html;base64,PHNjcmlwdD4=", "#"},
        {"VBSCRIPT:msgbox", "#"},
        {"java\tscript:alert(1)", "#"},  // browsers drop the tab and run it
        {"\x01javascript:alert(1)", "#"},
        {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processUrl(c.url), c.expected) << c.url.value_or("(absent)");
    }
}

// The id is read as a full 64-bit integer. An empty id and one with non-digits both fall back to
// avatar 0.
TEST(Avatars, DefaultAvatarFromTheFullSixtyFourBitId) {
    // One below a multiple of 2^22: read as a double it would round up and give 4.
    EXPECT_EQ(getDefaultAvatarUrl(DISCORD, "1234565201592844287"),
              "https://cdn.discordapp.com/embed/avatars/3.png");
    EXPECT_EQ(getDefaultAvatarUrl(DISCORD, "80351110224678912"),
              "https://cdn.discordapp.com/embed/avatars/5.png");
    EXPECT_EQ(getDefaultAvatarUrl(DISCORD, ""), "https://cdn.discordapp.com/embed/avatars/0.png");
    EXPECT_EQ(getDefaultAvatarUrl(DISCORD, "12ab"), "https://cdn.discordapp.com/embed/avatars/0.png");
}

TEST(Avatars, GuildAvatarThenAccountAvatarThenDiscriminator) {
    struct Case {
        std::optional<std::string> globalAvatar, guildId, guildAvatar, discriminator;
        std::optional<std::string> expected;
    };
    const std::string cdn = "https://cdn.discordapp.com";
    // A guild avatar is used only with a guildId, and an a_ prefix turns the extension into .gif
    // at size 512. With no avatar, discriminator 0007 gives a default image. Discriminator 0000, 0
    // or none gives no address from this function.
    const Case cases[] = {
        {"abc", "9", "a_def", "0", cdn + "/guilds/9/users/42/avatars/a_def.gif?size=512"},
        {"abc", std::nullopt, "def", "0", cdn + "/avatars/42/abc.png?size=512"},
        {"a_abc", "9", std::nullopt, "0", cdn + "/avatars/42/a_abc.gif?size=512"},
        {std::nullopt, "9", std::nullopt, "0007", cdn + "/embed/avatars/2.png"},
        {std::nullopt, std::nullopt, std::nullopt, "0000", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, "0", std::nullopt},  // new name scheme: default by id
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getUserAvatarUrl(DISCORD, "42", c.globalAvatar, c.guildId, c.guildAvatar, c.discriminator),
                  c.expected)
            << c.expected.value_or("(none)");
    }
}

// A legacy discriminator of 0000 gets avatar 0. Any other discriminator, or none, gets the avatar
// computed from the id.
TEST(Avatars, DocumentsShowTheFirstAvatarForAccountsNumberedZeroAndTheAvatarByIdOtherwise) {
    // 175928847299117063 >> 22 is 41944705796, which leaves 2 modulo 6.
    const std::string byId = "https://cdn.discordapp.com/embed/avatars/2.png";
    EXPECT_EQ(getDocumentDefaultAvatarUrl(DISCORD, "175928847299117063", "0000"),
              "https://cdn.discordapp.com/embed/avatars/0.png");
    EXPECT_EQ(getDocumentDefaultAvatarUrl(DISCORD, "175928847299117063", "0"), byId);
    EXPECT_EQ(getDocumentDefaultAvatarUrl(DISCORD, "175928847299117063", "0007"), byId);
    EXPECT_EQ(getDocumentDefaultAvatarUrl(DISCORD, "175928847299117063", std::nullopt), byId);
}

TEST(Addresses, StickersEmojiAndIcons) {
    // Formats 1 and 2 give .png, format 3 gives .json, and no format gives .gif.
    EXPECT_EQ(stickerUrl(DISCORD, "5", 1), "https://cdn.discordapp.com/stickers/5.png");
    EXPECT_EQ(stickerUrl(DISCORD, "5", 2), "https://cdn.discordapp.com/stickers/5.png");
    EXPECT_EQ(stickerUrl(DISCORD, "5", 3), "https://cdn.discordapp.com/stickers/5.json");
    EXPECT_EQ(stickerUrl(DISCORD, "5", 4), "https://media.discordapp.net/stickers/5.gif");  // not on the CDN
    EXPECT_EQ(stickerUrl(DISCORD, "5", std::nullopt), "https://cdn.discordapp.com/stickers/5.gif");
    EXPECT_EQ(customEmojiUrl(DISCORD, "7", true), "https://cdn.discordapp.com/emojis/7.gif");
    EXPECT_EQ(customEmojiUrl(DISCORD, "7", false), "https://cdn.discordapp.com/emojis/7.png");
    EXPECT_EQ(guildIconUrl(DISCORD, "1", "a_x"), "https://cdn.discordapp.com/icons/1/a_x.gif?size=512");
    // forOrigin replaces scheme, host and port, and the path and size query stay as they were.
    const auto local = Endpoints::forOrigin("http://127.0.0.1:8123");
    EXPECT_EQ(channelIconUrl(local, "2", "y"), "http://127.0.0.1:8123/channel-icons/2/y.png?size=512");
}
