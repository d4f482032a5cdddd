#include <gtest/gtest.h>

#include "engine/render/message/AttachmentKinds.h"
#include "engine/render/message/EmbedFields.h"
#include "engine/render/message/Kinds.h"

using namespace sw::render;

TEST(Kinds, NamesTypesOrWritesTheirNumber) {
    EXPECT_EQ(channelKindName(0), "GuildTextChat");
    EXPECT_EQ(channelKindName(15), "GuildForum");
    EXPECT_EQ(channelKindName(16), "16");
    EXPECT_EQ(messageKindName(19), "Reply");
    EXPECT_EQ(messageKindName(46), "PollResult");
    EXPECT_EQ(messageKindName(8), "8");
}

TEST(Kinds, SystemNotificationsAreTypesOneToEighteenAndClosedPolls) {
    for (std::int64_t type : {1, 7, 18, 46}) {
        EXPECT_TRUE(isSystemNotification(type)) << type;
    }
    for (std::int64_t type : {0, 19, 20, 21, 45, 47}) {
        EXPECT_FALSE(isSystemNotification(type)) << type;
    }
}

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

TEST(Kinds, EmbedFieldByExactName) {
    sw::model::Embed embed;
    embed.fields = {{"total_votes", "3", false}, {"Total_votes", "4", false}, {"total_votes", "5", false}};
    ASSERT_NE(tryGetEmbedField(embed, "total_votes"), nullptr);
    EXPECT_EQ(tryGetEmbedField(embed, "total_votes")->value, "3");
    EXPECT_EQ(tryGetEmbedField(embed, "total"), nullptr);
}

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
