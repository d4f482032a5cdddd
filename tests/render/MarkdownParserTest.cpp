/*
 * Checks the markdown parser through its one-line dump form: a case file of expected trees, the
 * reduced rule set, the depth cut-off, where a link's children are parsed from, and how ill-formed
 * UTF-8 is read.
 */
#include <gtest/gtest.h>

#include "engine/render/markdown/MarkdownParser.h"
#include "engine/render/markdown/NodeMatchers.h"
#include "render/NodeDump.h"
#include "support/CaseFile.h"

namespace sw::render {
namespace {

using testing::dump;

TEST(MarkdownParser, BuildsTheTreesOfItsCaseFile) {
    // The lambda turns each markdown input of the case file into the dump it is compared with.
    sw::testing::expectCaseFile("render/cases/markdown-parse.txt",
                                [](const std::string& markdown) { return dump(parseMarkdown(markdown)); });
}

TEST(MarkdownParser, MinimalSetLeavesMarkdownAsWritten) {
    EXPECT_EQ(dump(parseMinimalMarkdown("**bold** <@1>")), "\"**bold** \" @user:1");
    // Headings and :shortcodes: stay as text here, while custom emoji and timestamps are still
    // read; the timestamp's 5 seconds appear as 5000 milliseconds.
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
