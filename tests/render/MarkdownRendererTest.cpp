/*
 * Checks rendering of markdown to HTML and to plain text, and the emoji URL, timestamp and HTML
 * helpers they use. Tests pass either empty RenderOptions or those that buildMentionResolvers
 * makes from exportContext to the html helper or to renderMarkdownToPlainText, and the larger
 * expectations live in case files. Timestamp tests fix the locale and either ask for UTC or set
 * the zone with TimeZoneGuard, so results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/HtmlEncode.h"
#include "engine/render/markdown/HtmlRenderer.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/markdown/PlainTextRenderer.h"
#include "engine/render/markdown/TimestampFormat.h"
#include "support/CaseFile.h"
#include "support/TimeZoneGuard.h"

namespace sw::render {
namespace {

const std::string MENTION = "<span class=\"chatlog__markdown-mention\"";
constexpr std::int64_t JAN_2_2024 = 1'704'207'845'000;  // 2024-01-02T15:04:05Z

std::string html(std::string_view markdown, const RenderOptions& options = {}) {
    return renderMarkdownToHtml(markdown, options);
}

// A small export with every kind of mention target.
MentionContext exportContext() {
    MentionContext context;
    context.utcNormalization = true;
    // Members come from either mentionedMembers or membersCache, with and without their names, so
    // the case file reaches each fallback; id 4 is known but empty.
    context.mentionedMembers["1"] = MentionMember{"Nick", MentionUser{"Global", "user1"}, {}, {}};
    context.membersCache["2"] = MentionMember{std::nullopt, MentionUser{std::nullopt, "user2"}, {}, {}};
    context.membersCache["3"] = MentionMember{std::nullopt, std::nullopt, "Bare", "bare3"};
    context.mentionedMembers["4"] = std::nullopt;
    // Empty names count as none.
    context.membersCache["5"] = MentionMember{"", MentionUser{"", "user5"}, {}, {}};
    context.mentionedChannels["10"] = MentionChannel{"general", 0};
    context.mentionedChannels["11"] = MentionChannel{"lobby", 2};
    context.mentionedChannels["12"] = MentionChannel{"stage", 13};
    context.mentionedRoles["20"] = MentionRole{"Mods", 0x3498DB};
    context.mentionedRoles["21"] = MentionRole{"Plain", 0};
    return context;
}

TEST(HtmlRenderer, EscapesTextOnceAndKeepsPlainTextRaw) {
    EXPECT_EQ(htmlEncode("&<>\"'"), "&amp;&lt;&gt;&quot;&#39;");
    // Plain text escapes nothing, and the bold markers come back as written.
    EXPECT_EQ(renderMarkdownToPlainText("<b> it's **x**", {}), "<b> it's **x**");
}

TEST(HtmlRenderer, WritesTheMarkupOfItsCaseFile) {
    sw::testing::expectCaseFile("render/cases/markdown-html.txt",
                                [](const std::string& markdown) { return html(markdown); });
}

TEST(HtmlRenderer, EmojiAreLargeOnlyWhenAloneWithWhiteSpace) {
    std::string small = html("\U0001F600 a <a:p:42>");
    // Next to other text the class keeps an empty size suffix after chatlog__emoji, and animated
    // emoji 42 links to a .gif.
    EXPECT_EQ(small.find("--large"), std::string::npos);
    EXPECT_NE(small.find("class=\"chatlog__emoji \" alt=\"p\" title=\"p\" "
                         "src=\"https://cdn.discordapp.com/emojis/42.gif\""),
              std::string::npos);
    EXPECT_EQ(html("**\U0001F600**").find("--large"), std::string::npos);
}

TEST(HtmlRenderer, EmojiImagesFollowDownloadedCopies) {
    MentionContext context = exportContext();
    LocalAssetMap assets{{"https://cdn.discordapp.com/emojis/7.png", "media/7.png"}};
    // With the asset map, an emoji whose CDN URL was downloaded points at the local copy; id 8 has
    // no entry and keeps the CDN URL.
    RenderOptions options = buildMentionResolvers(context, &assets);
    EXPECT_NE(html("<:e:7>", options).find("src=\"media/7.png\""), std::string::npos);
    EXPECT_NE(html("<:e:8>", options).find("src=\"https://cdn.discordapp.com/emojis/8.png\""),
              std::string::npos);
}

TEST(EmojiImageUrl, TwemojiDropsVariationSelectorOnlyWithoutJoiner) {
    // Without a zero-width joiner, U+FE0F is dropped; with one, as in the flag sequence below, it
    // stays; code points join as lowercase hex with '-'.
    EXPECT_EQ(getTwemojiUrl("\u2764\uFE0F"), std::string(TWEMOJI_BASE) + "2764.svg");
    EXPECT_EQ(getTwemojiUrl("\U0001F468\u200D\U0001F4BB"),
              std::string(TWEMOJI_BASE) + "1f468-200d-1f4bb.svg");
    EXPECT_EQ(getTwemojiUrl("\U0001F3F3\uFE0F\u200D\U0001F308"),
              std::string(TWEMOJI_BASE) + "1f3f3-fe0f-200d-1f308.svg");
    EXPECT_EQ(defaultEmojiImageUrl(EmojiNode{"5", "x", "x", false}, "http://127.0.0.1:9"),
              "http://127.0.0.1:9/emojis/5.png");
}

TEST(Mentions, ResolvedAndFallbackTextsInHtmlAndPlainText) {
    MentionContext context = exportContext();
    RenderOptions options = buildMentionResolvers(context);
    sw::testing::expectCaseFile("render/cases/markdown-mentions.txt", [&options](
                                                                          const std::string& markdown) {
        // Both renderers run on each case, so a mention's HTML and its plain text are checked
        // together.
        return "html: " + html(markdown, options) + "\ntext: " + renderMarkdownToPlainText(markdown, options);
    });
    // Without resolvers every mention falls back.
    EXPECT_EQ(html("<@1>"), MENTION + " title=\"Unknown\">@Unknown</span>");
    // With no resolvers, users fall back to Unknown, and channels and roles to deleted-channel and
    // deleted-role.
    EXPECT_EQ(renderMarkdownToPlainText("<#10> <@&20>", {}), "#deleted-channel @deleted-role");
}

TEST(Timestamps, StylesInUtc) {
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"t", "3:04\u202FPM"},
        {"T", "3:04:05\u202FPM"},
        {"d", "1/2/24"},
        {"D", "January 2, 2024"},
        {"f", "1/2/24, 3:04\u202FPM"},
        {"F", "January 2, 2024 at 3:04:05\u202FPM"},
        {"g", "1/2/24, 3:04\u202FPM"},
    };
    for (const Case& c : cases) {
        // U+202F, a narrow no-break space, goes before PM in these styles.
        EXPECT_EQ(formatTimestampDate(JAN_2_2024, c.format, "en-US", true), c.expected) << c.format;
    }
    EXPECT_EQ(formatTimestampDate(JAN_2_2024, "d", "de-DE", true), "02.01.24");
    EXPECT_EQ(formatTimestampDate(JAN_2_2024, "d", "", true), "1/2/24");
}

TEST(Timestamps, LocalTimeFollowsTheComputersZone) {
    {
        TimeZoneGuard zone("America/New_York");
        // New York is five hours behind UTC at this instant, so 15:04 UTC reads 10:04 AM; asking
        // for UTC ignores the zone.
        EXPECT_EQ(formatTimestampDate(JAN_2_2024, "t", "en-US", false), "10:04\u202FAM");
        EXPECT_EQ(formatTimestampDate(JAN_2_2024, "t", "en-US", true), "3:04\u202FPM");
    }
    // The braces ended the first guard, so only Tokyo applies; being nine hours ahead carries
    // 15:04 past midnight into the next day.
    TimeZoneGuard zone("Asia/Tokyo");
    EXPECT_EQ(formatTimestampDate(JAN_2_2024, "f", "en-US", false), "1/3/24, 12:04\u202FAM");
}

TEST(Timestamps, InvalidValuesAndLocales) {
    RenderOptions utc;
    utc.utcNormalization = true;
    // The relative style R renders like f, with the same text as both title and content.
    EXPECT_EQ(html("<t:1704207845:R>", utc),
              "<span class=\"chatlog__markdown-timestamp\" title=\"1/2/24, 3:04\u202FPM\">1/2/24, "
              "3:04\u202FPM</span>");
    EXPECT_EQ(html("<t:1:x>", utc),
              "<span class=\"chatlog__markdown-timestamp\" title=\"\">Invalid date</span>");
    // 99999999999999 seconds lies beyond the largest date and reads Invalid date; 0 is the epoch
    // and is valid.
    EXPECT_EQ(renderMarkdownToPlainText("<t:99999999999999> <t:0:D>", utc), "Invalid date January 1, 1970");
    // A locale that cannot be used falls back to the ISO UTC form.
    EXPECT_EQ(formatTimestampDate(JAN_2_2024, "f", "not a locale!", true), "2024-01-02T15:04:05.000Z");
    EXPECT_EQ(formatTimestampDate(MAX_DATE_MS + 1, "f", "en-US", true), "");
    // The ends of the range print with a sign and a six-digit year; -1 ms is one millisecond
    // before the epoch.
    EXPECT_EQ(isoUtc(MAX_DATE_MS), "+275760-09-13T00:00:00.000Z");
    EXPECT_EQ(isoUtc(-MAX_DATE_MS), "-271821-04-20T00:00:00.000Z");
    EXPECT_EQ(isoUtc(-1), "1969-12-31T23:59:59.999Z");
}

TEST(FormatMarkdown, EmptyTextAndLocale) {
    EXPECT_EQ(formatMarkdown(""), "");
    EXPECT_EQ(formatMarkdownPlainText(""), "");
    RenderOptions utc;
    utc.utcNormalization = true;
    // The locale argument gives the day-first order with a four-digit year.
    EXPECT_EQ(formatMarkdownPlainText("<t:1704207845:d>", "en-GB", utc), "02/01/2024");
    EXPECT_EQ(formatMarkdown("*x*"), "<em>x</em>");
}

TEST(HtmlEncode, IsHttpUrlIgnoresCase) {
    EXPECT_TRUE(isHttpUrl("HTTPS://x.io"));
    EXPECT_TRUE(isHttpUrl("http://"));
    EXPECT_FALSE(isHttpUrl("ftp://x.io"));
    EXPECT_FALSE(isHttpUrl("http:/x"));
}

}  // namespace
}  // namespace sw::render
