/*
 * Pins the lookups that classify messages, channels, embeds and attachments. These are the numeric
 * type names, the system-notification and known-type sets, the embed kind from its type string,
 * field lookup by name, and attachment kinds from file name, media type and flags. Unknown numbers
 * come back as their decimal text rather than failing.
 */
#include <gtest/gtest.h>

#include "engine/render/message/AttachmentKinds.h"
#include "engine/render/message/EmbedFields.h"
#include "engine/render/message/Kinds.h"

using namespace sw::render;

// 16 has no channel name, and 13 and 99 have no message name, so each prints as its number.
TEST(Kinds, NamesTypesOrWritesTheirNumber) {
    EXPECT_EQ(channelKindName(0), "GuildTextChat");
    EXPECT_EQ(channelKindName(15), "GuildForum");
    EXPECT_EQ(channelKindName(16), "16");
    EXPECT_EQ(messageKindName(19), "Reply");
    EXPECT_EQ(messageKindName(46), "PollResult");
    // Discord's own names in upper camel case, for every type it documents.
    EXPECT_EQ(messageKindName(8), "GuildBoost");
    EXPECT_EQ(messageKindName(11), "GuildBoostTier3");
    EXPECT_EQ(messageKindName(16), "GuildDiscoveryGracePeriodInitialWarning");
    EXPECT_EQ(messageKindName(20), "ChatInputCommand");
    EXPECT_EQ(messageKindName(24), "AutoModerationAction");
    EXPECT_EQ(messageKindName(32), "GuildApplicationPremiumSubscription");
    EXPECT_EQ(messageKindName(39), "GuildIncidentReportFalseAlarm");
    EXPECT_EQ(messageKindName(44), "PurchaseNotification");
    EXPECT_EQ(messageKindName(13), "13");
    EXPECT_EQ(messageKindName(99), "99");
}

// 13 is both a notification and a known type, although messageKindName prints it as a number, so
// the name table and these sets are separate. 19, 20 and 23 are known but are not notifications,
// while 30 is neither.
TEST(Kinds, SystemNotificationsAreTheTypesDiscordWritesItself) {
    for (std::int64_t type : {1, 7, 8, 13, 17, 18, 22, 24, 27, 31, 36, 39, 44, 46}) {
        EXPECT_TRUE(isSystemNotification(type)) << type;
    }
    for (std::int64_t type : {0, 19, 20, 21, 23, 30, 45, 47, 99, -1}) {
        EXPECT_FALSE(isSystemNotification(type)) << type;
    }
    EXPECT_TRUE(isKnownMessageType(23));
    EXPECT_TRUE(isKnownMessageType(13));
    EXPECT_FALSE(isKnownMessageType(30));
    EXPECT_FALSE(isKnownMessageType(99));
}

// Matching ignores case and drops only the first underscore, so "li_nk_" becomes "link_" and falls
// to Rich. Any unmatched, empty or absent type is Rich.
TEST(Kinds, EmbedKindFromDiscordsTypeName) {
    struct Case {
        std::optional<std::string> type;
        EmbedKind expected;
    };
    const Case cases[] = {
        {"poll_result", EmbedKind::PollResult},
        {"POLL_RESULT", EmbedKind::PollResult},
        {"gifv", EmbedKind::Gifv},
        {"video", EmbedKind::Video},
        {"link", EmbedKind::Link},
        {"image", EmbedKind::Image},
        {"article", EmbedKind::Rich},
        {"", EmbedKind::Rich},
        {std::nullopt, EmbedKind::Rich},
        {"li_nk_", EmbedKind::Rich},  // only the first "_" goes
    };
    for (const auto& c : cases) {
        sw::model::Embed embed;
        embed.type = c.type;
        EXPECT_EQ(getEmbedKind(embed), c.expected) << c.type.value_or("(absent)");
    }
}

// Gives a pointer to the first field whose name matches exactly, case included, or nullptr. The
// later duplicate and Total_votes are never chosen, and a prefix does not match.
TEST(Kinds, EmbedFieldByExactName) {
    sw::model::Embed embed;
    embed.fields = {{"total_votes", "3", false}, {"Total_votes", "4", false}, {"total_votes", "5", false}};
    ASSERT_NE(tryGetEmbedField(embed, "total_votes"), nullptr);
    EXPECT_EQ(tryGetEmbedField(embed, "total_votes")->value, "3");
    EXPECT_EQ(tryGetEmbedField(embed, "total"), nullptr);
}

// The extension is the text from the last dot, dot included, and empty when there is no dot. The
// kind checks compare that extension without regard to case, and a bare "ogg" has no extension.
// The SPOILER_ prefix must be upper case.
TEST(AttachmentKinds, ByFileName) {
    EXPECT_EQ(getFileExtension("archive.tar.gz"), ".gz");
    EXPECT_EQ(getFileExtension("README"), "");
    EXPECT_TRUE(isImageAttachment("Photo.JPEG"));
    EXPECT_FALSE(isImageAttachment("photo.jpeg.txt"));
    EXPECT_TRUE(isVideoAttachment("clip.mov"));
    EXPECT_TRUE(isAudioAttachment("voice-message.ogg"));
    EXPECT_FALSE(isAudioAttachment("ogg"));
    EXPECT_TRUE(isSpoilerAttachment("SPOILER_cat.png"));
    EXPECT_FALSE(isSpoilerAttachment("spoiler_cat.png"));
}

// The file name decides first, so "application/octet-stream" does not override a .png name. A
// media type is matched without regard to case and with parameters ignored. A name with no known
// extension and no media type is File.
TEST(AttachmentKinds, ByNameThenMediaTypeThenNewerExtensions) {
    struct Case {
        std::string name;
        std::optional<std::string> contentType;
        AttachmentKind expected;
    };
    const Case cases[] = {
        {"photo.png", "application/octet-stream", AttachmentKind::Image},  // the name comes first
        {"photo", "image/png", AttachmentKind::Image},
        {"photo.avif", std::nullopt, AttachmentKind::Image},
        {"IMG_1.HEIC", std::nullopt, AttachmentKind::Image},
        {"logo.svg", "image/svg+xml", AttachmentKind::Image},
        {"film.mkv", std::nullopt, AttachmentKind::Video},
        {"clip.bin", "Video/MP4", AttachmentKind::Video},
        {"voice.opus", std::nullopt, AttachmentKind::Audio},
        {"notes.txt", "text/plain; charset=utf-8", AttachmentKind::File},
        {"", std::nullopt, AttachmentKind::File},
    };
    for (const Case& c : cases) {
        sw::model::Attachment attachment;
        attachment.filename = c.name;
        attachment.content_type = c.contentType;
        EXPECT_EQ(attachmentKind(attachment), c.expected) << c.name;
    }

    // Flags 8 makes a file a spoiler without the name prefix, and flags 2 makes it thumbnail-only.
    // With flags 2, the SPOILER_ prefix still makes it a spoiler on its own.
    sw::model::Attachment flagged;
    flagged.filename = "cat.png";
    EXPECT_FALSE(isSpoiler(flagged));
    flagged.flags = 8;
    EXPECT_TRUE(isSpoiler(flagged));
    EXPECT_FALSE(isThumbnailOnly(flagged));
    flagged.flags = 2;
    EXPECT_TRUE(isThumbnailOnly(flagged));
    flagged.filename = "SPOILER_cat.png";
    EXPECT_TRUE(isSpoiler(flagged));
}
