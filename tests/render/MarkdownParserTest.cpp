#include <gtest/gtest.h>

#include "engine/render/markdown/MarkdownParser.h"
#include "engine/render/markdown/NodeMatchers.h"
#include "render/NodeDump.h"

namespace sw::render {
namespace {

using testing::dump;

struct ParseCase {
    const char* input;
    const char* expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class FullParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FullParse, YieldsTree) {
    EXPECT_EQ(dump(parseMarkdown(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formatting, FullParse,
    ::testing::Values(ParseCase{"", ""}, ParseCase{"plain words, no markup", "\"plain words, no markup\""},
                      ParseCase{
                          "**b** *i* _i_ __u__ ~~s~~ ||x||",
                          "bold(\"b\") \" \" italic(\"i\") \" \" italic(\"i\") \" \" underline(\"u\") \" \" "
                          "strike(\"s\") \" \" spoiler(\"x\")"},
                      // Underline holds only text and nested underline.
                      ParseCase{"__**x**__", "underline(\"**x**\")"},
                      // The inner bold-only parse sees the closing star and fails.
                      ParseCase{"***x***", "italic(\"**x**\")"}, ParseCase{"___x___", "italic(\"__x__\")"},
                      ParseCase{"a_b_c", "\"a_b_c\""}, ParseCase{"_b_ c", "italic(\"b\") \" c\""},
                      ParseCase{"* a*", "list[(\"a*\")]"},
                      // Closing marks past the bold's end do not count inside it.
                      ParseCase{"**a *b** c*", "bold(\"a *b\") \" c*\""},
                      ParseCase{"**a __b** c__ d", "bold(\"a __b\") \" c__ d\""},
                      ParseCase{"**a *b* c**", "bold(\"a \" italic(\"b\") \" c\")"},
                      ParseCase{"\\*not\\* \\_x", "\"*\" \"not\" \"*\" \" \" \"_\" \"x\""},
                      ParseCase{"\u00AF\\_(\u30C4)_/\u00AF", "\"\u00AF\\_(\u30C4)_/\u00AF\""},
                      ParseCase{"\\\U0001F600", "\"\U0001F600\""}));

INSTANTIATE_TEST_SUITE_P(
    Blocks, FullParse,
    ::testing::Values(ParseCase{"# Title", "\"# Title\""}, ParseCase{"# Title\n", "h1(\"Title\")"},
                      ParseCase{"### Three\nrest", "h3(\"Three\") \"rest\""},
                      ParseCase{"#### x\n", "\"#### x\\n\""}, ParseCase{"> a\n> b", "quote(\"a\\n\" \"b\")"},
                      ParseCase{"> a", "quote(\"a\")"},
                      ParseCase{"x\n> *a*\n> b\nafter",
                                "\"x\\n\" quote(italic(\"a\") \"\\n\" \"b\\n\") \"after\""},
                      ParseCase{">>> a\nb", "quote(\"a\\nb\")"},
                      // A >>> quote is only seen in a segment reaching the end of the text.
                      ParseCase{"||\n>>> a\n|| b", "spoiler(\"\\n>>> a\\n\") \" b\""},
                      ParseCase{"intro\n\n- one\n- two", "\"intro\\n\" list[(\"one\")(\"two\")]"},
                      ParseCase{"- a\n  b", "list[(\"a\" \"\\n  b\")]"},
                      ParseCase{"- a\n  - b", "list[(\"a\" \"\\n\" list[(\"b\")])]"},
                      ParseCase{"* **x**\n* y", "list[(bold(\"x\"))(\"y\")]"},
                      ParseCase{"```py\nprint(1)\n```", "pre[py]`print(1)`"},
                      ParseCase{"```\r\n\nx = *1*\n\n```", "pre[]`x = *1*`"},
                      ParseCase{"`a` ``b``", "code`a` \" \" code`b`"}));

INSTANTIATE_TEST_SUITE_P(
    LinksMentionsEmoji, FullParse,
    ::testing::Values(
        ParseCase{"see https://example.com/a.",
                  "\"see \" link<https://example.com/a>(\"https://example.com/a\") \".\""},
        ParseCase{"(https://x.io/p?q=1),", "\"(\" link<https://x.io/p?q=1)>(\"https://x.io/p?q=1)\") \",\""},
        ParseCase{"<https://example.com>", "link<https://example.com>(\"https://example.com\")"},
        ParseCase{"[the **site**](https://example.com/x)",
                  "link<https://example.com/x>(\"the \" bold(\"site\"))"},
        ParseCase{"[a](ftp://x)", "\"[a](ftp://x)\""},
        ParseCase{"<@!123><@123> <@&5> <#7> @everyone @here",
                  "@user:123 @user:123 \" \" @role:5 \" \" @channel:7 \" \" @everyone \" \" @here"},
        ParseCase{"<a:party:42><:blob:7>", "emoji[42|party|party|a] emoji[7|blob|blob]"},
        ParseCase{":grinning: :satisfied: :+1:", "emoji[|\U0001F600|grinning] \" :satisfied: :+1:\""},
        ParseCase{":abx:smile:", "\":abx:smile:\""},
        // A declined name does not hide what a later search start inside it finds.
        ParseCase{"hey :x_b_:smile: now", "\"hey :x\" italic(\"b\") emoji[|\U0001F604|smile] \" now\""},
        ParseCase{":a_b_:c_:grinning:", "\":a\" italic(\"b\") \":c_:grinning:\""},
        ParseCase{"\U0001F600\u2764\uFE0F\u2764",
                  "emoji[|\U0001F600|grinning] emoji[|\u2764\uFE0F|heart] \"\u2764\""},
        ParseCase{"\U0001F44D\U0001F3FD!", "emoji[|\U0001F44D\U0001F3FD|thumbsup_tone3] \"!\""},
        ParseCase{"\U0001F468\u200D\U0001F4BB", "emoji[|\U0001F468\u200D\U0001F4BB|man_technologist]"},
        ParseCase{"\u00A9\u2122", "\"\u00A9\" \"\u2122\""}));

INSTANTIATE_TEST_SUITE_P(Timestamps, FullParse,
                         ::testing::Values(ParseCase{"<t:0>", "time[0]"}, ParseCase{"<t:1:R>", "time[1000]"},
                                           ParseCase{"<t:-1:d>", "time[-1000|d]"},
                                           ParseCase{"<t:1704207845:F>", "time[1704207845000|F]"},
                                           ParseCase{"<t:1:x>", "time[invalid]"},
                                           ParseCase{"<t:8640000000000>", "time[8640000000000000]"},
                                           ParseCase{"<t:8640000000001>", "time[invalid]"},
                                           ParseCase{"<t:99999999999999999999999>", "time[invalid]"}));

// Constructs are looked for only where they can start: after any line terminator for line
// constructs, at their opening text, in texts holding the bytes they need.
INSTANTIATE_TEST_SUITE_P(
    WhereConstructsStart, FullParse,
    ::testing::Values(ParseCase{"x\r> a", "\"x\\r\" quote(\"a\")"},
                      ParseCase{"x\u2028# T\n", "\"x\u2028\" h1(\"T\")"},
                      ParseCase{"x\u2029- item", "\"x\u2029\" list[(\"item\")]"},
                      ParseCase{"a > b # c - d", "\"a > b # c - d\""}, ParseCase{"a\n  b", "\"a\\n  b\""},
                      ParseCase{"<@x> <@&1> <#2> <t:3>",
                                "\"<@x> \" @role:1 \" \" @channel:2 \" \" time[3000]"},
                      ParseCase{"*a* **b** * c", "italic(\"a\") \" \" bold(\"b\") \" * c\""},
                      ParseCase{"http:x http://", "\"http:x http://\""},
                      ParseCase{"1\uFE0F\u20E3 123 #", "emoji[|1\uFE0F\u20E3|one] \" 123 #\""},
                      ParseCase{"\U0001F525\u00AE", "emoji[|\U0001F525|fire] \"\u00AE\""}));

TEST(MarkdownParser, MinimalSetLeavesMarkdownAsWritten) {
    EXPECT_EQ(dump(parseMinimalMarkdown("**bold** <@1>")), "\"**bold** \" @user:1");
    EXPECT_EQ(dump(parseMinimalMarkdown("# h\n<a:x:2> <t:5:t> :grinning:")),
              "\"# h\\n\" emoji[2|x|x|a] \" \" time[5000|t] \" :grinning:\"");
}

TEST(MarkdownParser, DepthLimitTurnsSegmentIntoText) {
    Segment whole = seg("**x** y");
    EXPECT_EQ(dump(parseSegment(ParseContext{MAX_DEPTH - 1}, whole, nodeMatcher())), "bold(\"x\") \" y\"");
    EXPECT_EQ(dump(parseSegment(ParseContext{MAX_DEPTH}, whole, nodeMatcher())), "\"**x** y\"");
}

TEST(MarkdownParser, ChildSegmentStartsAtLastOccurrenceOfGroupText) {
    // The link text also occurs inside the URL, so the children are parsed from there.
    EXPECT_EQ(dump(parseMarkdown("[_a_](https://x.io/_a)")), "link<https://x.io/_a>(italic(\"a\"))");
    EXPECT_EQ(dump(parseMarkdown("[_a_](https://x.io/_a_b)")), "link<https://x.io/_a_b>(\"_a_\")");
}

TEST(MarkdownParser, IllFormedUtf8IsReadAsReplacementCharacters) {
    EXPECT_EQ(dump(parseMarkdown("a\xFF**b\xC3**")), "\"a\uFFFD\" bold(\"b\uFFFD\")");
}

}  // namespace
}  // namespace sw::render
