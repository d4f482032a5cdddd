/*
 * Pins escapeHtml and safeHtml. Plain values have the five markup characters escaped exactly once,
 * RawHtml values pass through untouched, absent optionals give empty text, and integers print as
 * decimal.
 */
#include <gtest/gtest.h>

#include "engine/render/message/HtmlEscape.h"

using namespace sw::render;

TEST(EscapeHtml, EscapesTheFiveCharactersAndPassesMarkupThrough) {
    EXPECT_EQ(escapeHtml("a & b < c > d \" e ' f"), "a &amp; b &lt; c &gt; d &quot; e &#039; f");
    EXPECT_EQ(escapeHtml("&amp;"), "&amp;amp;");  // escaped once, whatever it looks like
    EXPECT_EQ(escapeHtml(raw("<b>&</b>")), "<b>&</b>");
    EXPECT_EQ(escapeHtml(std::nullopt), "");
    EXPECT_EQ(escapeHtml(std::optional<std::string>()), "");
    EXPECT_EQ(escapeHtml(42), "42");
    // -9007199254740993 lies past 2^53, where a double cannot hold it exactly, so the exact digits
    // show the integer is printed without loss.
    EXPECT_EQ(escapeHtml(std::int64_t{-9007199254740993}), "-9007199254740993");
}

TEST(SafeHtml, EscapesValuesButNotThePatternOrMarkupValues) {
    RawHtml inner = safeHtml("<em>{}</em>", "<x>");
    RawHtml outer = safeHtml("<a title=\"{}\">{}</a>{}", "it's", inner, std::nullopt);
    EXPECT_EQ(outer.content, "<a title=\"it&#039;s\"><em>&lt;x&gt;</em></a>");
    // Each {} takes the next argument in turn. A missing argument and a nullopt both leave
    // nothing, and the RawHtml inner is inserted unescaped.
    EXPECT_EQ(safeHtml("{}-{}", "only").content, "only-");
}
