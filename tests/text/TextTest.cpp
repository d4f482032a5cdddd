#include <gtest/gtest.h>

#include "engine/text/Ascii.h"
#include "engine/text/JsWhitespace.h"
#include "engine/text/Utf8.h"

namespace sw::text {
namespace {

TEST(Utf8, SequenceLengthAcceptsOnlyWellFormedSequences) {
    struct Case {
        std::string_view bytes;
        std::size_t length;
    } cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x80\x83", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\x80", 0},              // a stray continuation
        {"\xC3", 0},              // cut short
        {"\xC0\xAF", 0},          // overlong
        {"\xE0\x80\xAF", 0},      // overlong
        {"\xED\xA0\x80", 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xE2\x28\xA1", 0},      // not a continuation
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8SequenceLength(c.bytes, 0), c.length) << testing::PrintToString(std::string(c.bytes));
    }
    EXPECT_EQ(nextUtf8Character("\xF0\x9F\x98\x80x", 0), 4u);
    EXPECT_EQ(nextUtf8Character("\x80\x80\x80\x80\x80", 0), 4u);  // never more than one sequence's worth
}

TEST(JsWhitespace, TrimsJavaScriptsSetAndNoMore) {
    EXPECT_EQ(trimJsWhitespace(" \t\u00A0\u3000\uFEFFa b\u2003\n"), "a b");
    EXPECT_EQ(trimJsWhitespace("\u200Bx\u0085"),
              "\u200Bx\u0085");  // zero-width space and NEL are not white space
    EXPECT_TRUE(isJsBlank("\u2028 \u2029"));
    EXPECT_FALSE(isJsBlank("\xE3\x80"));  // a cut-short ideographic space is not white space
}

TEST(Ascii, CaseAndSpaceIgnoreEverythingOutsideAscii) {
    EXPECT_EQ(lowerAscii("AbC-\xC3\x89"), "abc-\xC3\x89");
    EXPECT_TRUE(equalsIgnoringAsciiCase("Retry-After", "retry-after"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("retry", "retry-after"));
    EXPECT_EQ(trimAsciiSpace("\t 2.5 \r\n"), "2.5");
    EXPECT_TRUE(isAsciiDigits("0123"));
    EXPECT_FALSE(isAsciiDigits(""));
    EXPECT_FALSE(isAsciiDigits("12a"));
}

}  // namespace
}  // namespace sw::text
