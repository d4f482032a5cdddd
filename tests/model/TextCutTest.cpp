#include <gtest/gtest.h>

#include "engine/model/TextCut.h"

namespace sw::model {
namespace {

TEST(TextCut, CountsLikeTheUtf16LengthOfTheText) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length("é中"), 2u);           // two and three UTF-8 bytes, one unit each
    EXPECT_EQ(utf16Length("😀"), 2u);             // outside the BMP: a surrogate pair
    EXPECT_EQ(utf16Length("e\xCC\x81"), 2u);     // e + combining acute accent
    EXPECT_EQ(utf16Length("\xFF\xE4\xB8"), 3u);  // malformed bytes: one unit apiece
}

TEST(TextCut, NeverSplitsACharacter) {
    struct Case {
        std::string_view text;
        std::size_t limit;
        std::string_view expected;
        bool wasCut;
    };
    const Case cases[] = {
        {"hello", 5, "hello", false},
        {"hello", 10, "hello", false},
        {"hello!", 5, "hello", true},
        {"", 0, "", false},
        {"abc", 0, "", true},
        // The limit falls between the halves of a surrogate pair: the emoji is left out whole.
        {"ab😀", 3, "ab", true},
        {"ab😀", 4, "ab😀", false},
        {"😀😀", 3, "😀", true},
        // Multi-byte UTF-8 in the BMP counts one unit and is never cut inside its bytes.
        {"中文字", 2, "中文", true},
        {"Ünïcödé", 4, "Ünïc", true},
        // A combining mark is its own character: it may be dropped, but the text stays valid.
        {"cafe\xCC\x81", 4, "cafe", true},
        // Malformed input is copied through byte by byte.
        {"a\xFF"
         "b",
         2, "a\xFF", true},
        {"a\xE4\xB8", 2, "a\xE4", true},
    };
    for (const Case& c : cases) {
        CutText cut = cutToUtf16Units(c.text, c.limit);
        EXPECT_EQ(cut.text, c.expected) << c.text << " / " << c.limit;
        EXPECT_EQ(cut.wasCut, c.wasCut) << c.text << " / " << c.limit;
    }
}

TEST(TextCut, AReplyPreviewOfEightyUnitsEndsOnAWholeEmoji) {
    // 79 letters, then an emoji whose second half would be unit 81.
    std::string text(79, 'x');
    text += "😀 tail";
    CutText cut = cutToUtf16Units(text, 80);
    EXPECT_EQ(cut.text, std::string(79, 'x'));
    EXPECT_TRUE(cut.wasCut);
}

}  // namespace
}  // namespace sw::model
