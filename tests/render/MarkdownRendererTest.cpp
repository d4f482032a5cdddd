#include <gtest/gtest.h>

#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/HtmlEncode.h"
#include "engine/render/markdown/HtmlRenderer.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/markdown/PlainTextRenderer.h"
#include "engine/render/markdown/TimestampFormat.h"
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
    EXPECT_EQ(html("<b> it's & \"so\""), "&lt;b&gt; it&#39;s &amp; &quot;so&quot;");
    EXPECT_EQ(renderMarkdownToPlainText("<b> it's **x**", {}), "<b> it's **x**");
}

TEST(HtmlRenderer, FormattingAndBlocks) {
    EXPECT_EQ(html("**b** *i* __u__ ~~s~~"), "<strong>b</strong> <em>i</em> <u>u</u> <s>s</s>");
    EXPECT_EQ(html("||x||"),
              "<span class=\"chatlog__markdown-spoiler chatlog__markdown-spoiler--hidden\" "
              "onclick=\"showSpoiler(event, this)\">x</span>");
    EXPECT_EQ(html("> q"),
              "<div class=\"chatlog__markdown-quote\"><div class=\"chatlog__markdown-quote-border\"></div>"
              "<div class=\"chatlog__markdown-quote-content\">q</div></div>");
    EXPECT_EQ(html("## T\n- a\n- b"), "<h2>T</h2><ul><li>a</li><li>b</li></ul>");
    EXPECT_EQ(html("`<x>`"),
              "<code class=\"chatlog__markdown-pre chatlog__markdown-pre--inline\">&lt;x&gt;</code>");
    EXPECT_EQ(html("```\nx\n```"),
              "<code class=\"chatlog__markdown-pre chatlog__markdown-pre--multiline nohighlight\">x</code>");
    EXPECT_EQ(html("```py\nx\n```"),
              "<code class=\"chatlog__markdown-pre chatlog__markdown-pre--multiline language-py\">x</code>");
}

TEST(HtmlRenderer, LinksToMessagesScrollToThem) {
    EXPECT_EQ(html("https://discord.com/channels/1/2/3"),
              "<a href=\"https://discord.com/channels/1/2/3\" onclick=\"scrollToMessage(event, '3')\">"
              "https://discord.com/channels/1/2/3</a>");
    EXPECT_EQ(html("<http://discordapp.com/channels/@me/2/30/>"),
              "<a href=\"http://discordapp.com/channels/@me/2/30/\" onclick=\"scrollToMessage(event, '30')\">"
              "http://discordapp.com/channels/@me/2/30/</a>");
    EXPECT_EQ(html("[a&b](https://x.io/?a=1&b=2)"), "<a href=\"https://x.io/?a=1&amp;b=2\">a&amp;b</a>");
    EXPECT_EQ(html("https://discord.com/channels/1/2/3x"),
              "<a href=\"https://discord.com/channels/1/2/3x\">https://discord.com/channels/1/2/3x</a>");
}

TEST(HtmlRenderer, EmojiAreLargeOnlyWhenAloneWithWhiteSpace) {
    std::string grinning =
        "<img loading=\"lazy\" class=\"chatlog__emoji chatlog__emoji--large\" alt=\"\U0001F600\" "
        "title=\"grinning\" src=\"https://cdn.jsdelivr.net/gh/twitter/twemoji@latest/assets/svg/"
        "1f600.svg\">";
    EXPECT_EQ(html("\U0001F600 \n :grinning:"), grinning + " \n " + grinning);

    std::string small = html("\U0001F600 a <a:p:42>");
    EXPECT_EQ(small.find("--large"), std::string::npos);
    EXPECT_NE(small.find("class=\"chatlog__emoji \" alt=\"p\" title=\"p\" "
                         "src=\"https://cdn.discordapp.com/emojis/42.gif\""),
              std::string::npos);
    EXPECT_EQ(html("**\U0001F600**").find("--large"), std::string::npos);

    // The name declined at ":a__b__:" leaves ":smile:" after the underline to be found.
    EXPECT_EQ(
        html("x :a__b__:smile:"),
        "x :a<u>b</u><img loading=\"lazy\" class=\"chatlog__emoji \" alt=\"\U0001F604\" title=\"smile\" "
        "src=\"https://cdn.jsdelivr.net/gh/twitter/twemoji@latest/assets/svg/1f604.svg\">");
}

TEST(HtmlRenderer, EmojiImagesFollowDownloadedCopies) {
    MentionContext context = exportContext();
    LocalAssetMap assets{{"https://cdn.discordapp.com/emojis/7.png", "media/7.png"}};
    RenderOptions options = buildMentionResolvers(context, &assets);
    EXPECT_NE(html("<:e:7>", options).find("src=\"media/7.png\""), std::string::npos);
    EXPECT_NE(html("<:e:8>", options).find("src=\"https://cdn.discordapp.com/emojis/8.png\""),
              std::string::npos);
}

TEST(EmojiImageUrl, TwemojiDropsVariationSelectorOnlyWithoutJoiner) {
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
    struct Case {
        const char* markdown;
        std::string html;
        const char* plain;
    } cases[] = {
        {"<@1>", MENTION + " title=\"Global\">@Nick</span>", "@Nick"},
        {"<@2>", MENTION + " title=\"user2\">@user2</span>", "@user2"},
        {"<@3>", MENTION + " title=\"Bare\">@Bare</span>", "@Bare"},
        {"<@4>", MENTION + " title=\"Unknown\">@Unknown</span>", "@Unknown"},
        {"<@5>", MENTION + " title=\"user5\">@user5</span>", "@user5"},
        {"<@99>", MENTION + " title=\"Unknown\">@Unknown</span>", "@Unknown"},
        {"<#10>", MENTION + ">#general</span>", "#general"},
        {"<#11>", MENTION + ">\U0001F50Alobby</span>", "#lobby [voice]"},
        {"<#12>", MENTION + ">\U0001F50Astage</span>", "#stage [voice]"},
        {"<#13>", MENTION + ">#deleted-channel</span>", "#deleted-channel"},
        {"<@&20>",
         MENTION +
             " style=\"color: rgb(52, 152, 219); background-color: rgba(52, 152, 219, 0.1);\">@Mods</span>",
         "@Mods"},
        {"<@&21>", MENTION + ">@Plain</span>", "@Plain"},
        {"<@&22>", MENTION + ">@deleted-role</span>", "@deleted-role"},
        {"@everyone", MENTION + ">@everyone</span>", "@everyone"},
        {"<a:party:42>", "", ":party:"},
    };
    for (const Case& c : cases) {
        if (!c.html.empty()) {
            EXPECT_EQ(html(c.markdown, options), c.html) << c.markdown;
        }
        EXPECT_EQ(renderMarkdownToPlainText(c.markdown, options), c.plain) << c.markdown;
    }
    // Without resolvers every mention falls back.
    EXPECT_EQ(html("<@1>"), MENTION + " title=\"Unknown\">@Unknown</span>");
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
        EXPECT_EQ(formatTimestampDate(JAN_2_2024, c.format, "en-US", true), c.expected) << c.format;
    }
    EXPECT_EQ(formatTimestampDate(JAN_2_2024, "d", "de-DE", true), "02.01.24");
    EXPECT_EQ(formatTimestampDate(JAN_2_2024, "d", "", true), "1/2/24");
}

TEST(Timestamps, LocalTimeFollowsTheComputersZone) {
    {
        TimeZoneGuard zone("America/New_York");
        EXPECT_EQ(formatTimestampDate(JAN_2_2024, "t", "en-US", false), "10:04\u202FAM");
        EXPECT_EQ(formatTimestampDate(JAN_2_2024, "t", "en-US", true), "3:04\u202FPM");
    }
    TimeZoneGuard zone("Asia/Tokyo");
    EXPECT_EQ(formatTimestampDate(JAN_2_2024, "f", "en-US", false), "1/3/24, 12:04\u202FAM");
}

TEST(Timestamps, InvalidValuesAndLocales) {
    RenderOptions utc;
    utc.utcNormalization = true;
    EXPECT_EQ(html("<t:1704207845:R>", utc),
              "<span class=\"chatlog__markdown-timestamp\" title=\"1/2/24, 3:04\u202FPM\">1/2/24, "
              "3:04\u202FPM</span>");
    EXPECT_EQ(html("<t:1:x>", utc),
              "<span class=\"chatlog__markdown-timestamp\" title=\"\">Invalid date</span>");
    EXPECT_EQ(renderMarkdownToPlainText("<t:99999999999999> <t:0:D>", utc), "Invalid date January 1, 1970");
    EXPECT_EQ(formatTimestampDate(JAN_2_2024, "f", "not a locale!", true), "2024-01-02T15:04:05.000Z");
    EXPECT_EQ(formatTimestampDate(MAX_DATE_MS + 1, "f", "en-US", true), "");
    EXPECT_EQ(isoUtc(MAX_DATE_MS), "+275760-09-13T00:00:00.000Z");
    EXPECT_EQ(isoUtc(-MAX_DATE_MS), "-271821-04-20T00:00:00.000Z");
    EXPECT_EQ(isoUtc(-1), "1969-12-31T23:59:59.999Z");
}

TEST(FormatMarkdown, EmptyTextAndLocale) {
    EXPECT_EQ(formatMarkdown(""), "");
    EXPECT_EQ(formatMarkdownPlainText(""), "");
    RenderOptions utc;
    utc.utcNormalization = true;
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
