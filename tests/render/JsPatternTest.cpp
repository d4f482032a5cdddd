/*
 * Tests JsPattern::search, which finds the first match in a subject, starting no earlier than a
 * first offset and no later than a last one. Each parameterized case puts its match after text
 * that starts like a match but fails. The LINE_STARTS cases check that '>' is found at offset 0 or
 * after \n, \r, U+2028 or U+2029, and not mid-line.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/markdown/JsPattern.h"

namespace sw::render {
namespace {

// One search: the pattern and its flags, the subject, and the byte offset where the first match
// must start.
struct SearchCase {
    const char* pattern;
    std::uint32_t flags;
    const char* subject;
    std::size_t expectedStart;  // npos: no match
};

// Lets gtest name a failing parameter by its pattern and subject instead of printing raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.pattern << " in \"" << c.subject << '"';
}

class PatternSearch : public ::testing::TestWithParam<SearchCase> {};

// The places a search skips (before the first byte or the leading text of a match, or away from
// line starts) never hide a match.
TEST_P(PatternSearch, FindsTheFirstMatch) {
    const SearchCase& c = GetParam();
    const std::string subject = c.subject;
    PatternMatch match;
    // Searches the whole subject, with offset 0 as the first start and its size as the last.
    const bool found = JsPattern(c.pattern, c.flags).search(subject, 0, subject.size(), match);
    if (c.expectedStart == std::string_view::npos) {
        EXPECT_FALSE(found);
    } else {
        ASSERT_TRUE(found);
        EXPECT_EQ(match.start, c.expectedStart);
    }
}

constexpr std::size_t NONE = std::string_view::npos;
// Used with the lookbehind pattern below, which rejects a '>' preceded by any character other than
// a line break.
constexpr std::uint32_t LINES = JsPattern::LINE_STARTS;

// For example, in "<#1> <@ <@!22>" a channel tag and an unclosed "<@" come before the match at
// byte 8. U+2028 and U+2029 take three bytes each in UTF-8, so the '>' after "a" and the break
// sits at byte 4.
INSTANTIATE_TEST_SUITE_P(
    LeadingTextAndLineStarts, PatternSearch,
    ::testing::Values(SearchCase{"<@!?(\\d+)>", 0, "<#1> <@ <@!22>", 8},
                      SearchCase{"<@&(\\d+)>", 0, "<@1><@&2>", 4},
                      SearchCase{"\\*\\*(.+?)\\*\\*", 0, "*a* **b**", 4}, SearchCase{"ab?c", 0, "xac", 1},
                      SearchCase{"ab|cd", 0, "xxcd", 2}, SearchCase{"a[|]b|cd", 0, "xcd", 1},
                      SearchCase{"(?:ab|cd)e", 0, "abcde", 2}, SearchCase{"a{2}b", 0, "aab", 0},
                      SearchCase{"\\\\(x)", 0, "a\\x", 1},
                      SearchCase{"(?<![^\\n\\r\\x{2028}\\x{2029}])>", LINES, "a>b>", NONE},
                      SearchCase{"(?<![^\\n\\r\\x{2028}\\x{2029}])>", LINES, "a\n>", 2},
                      SearchCase{"(?<![^\\n\\r\\x{2028}\\x{2029}])>", LINES, "a\r>", 2},
                      SearchCase{"(?<![^\\n\\r\\x{2028}\\x{2029}])>", LINES, "a\u2028>", 4},
                      SearchCase{"(?<![^\\n\\r\\x{2028}\\x{2029}])>", LINES, "a\u2029>", 4},
                      SearchCase{"(?<![^\\n\\r\\x{2028}\\x{2029}])>", LINES, ">", 0}));

// With last start 1, the b run at bytes 2 to 5 is out of reach. Allowing start 2 finds it, and the
// match still runs past that bound to end at 5.
TEST(JsPattern, MatchesStartNoLaterThanTheLastStartGiven) {
    const JsPattern pattern("b+");
    const std::string subject = "aabbb";
    PatternMatch match;
    EXPECT_FALSE(pattern.search(subject, 0, 1, match));
    ASSERT_TRUE(pattern.search(subject, 0, 2, match));
    EXPECT_EQ(match.start, 2u);
    EXPECT_EQ(match.end, 5u);
}

}  // namespace
}  // namespace sw::render
