/*
 * Pins the bundled emoji tables. emojiIndexMap works both ways: from emoji text to its primary
 * short name, and from any name or alias to the emoji. emojiIndexReverseMap holds only primary
 * names. rgiEmojiLengthAt measures the emoji sequence that starts at a byte offset. lookUp turns a
 * miss into "<miss>", so each expectation stays a one-line string compare.
 */
#include <gtest/gtest.h>

#include "engine/render/emoji/EmojiIndex.h"
#include "engine/render/emoji/RgiEmoji.h"

namespace sw::render {
namespace {

std::string lookUp(const EmojiIndex& index, std::string_view key) {
    auto found = index.find(key);
    return found == index.end() ? "<miss>" : std::string(found->second);
}

TEST(EmojiIndex, PrimaryNamesAliasesAndTones) {
    const EmojiIndex& map = emojiIndexMap();
    EXPECT_EQ(lookUp(map, "\U0001F600"), "grinning");
    EXPECT_EQ(lookUp(map, "\U0001F606"), "laughing");
    EXPECT_EQ(lookUp(map, "\u263A\uFE0F"), "relaxed");
    EXPECT_EQ(lookUp(map, "\u2764\uFE0F"), "heart");
    // Without the trailing variation selector the heart is not a key, so keys must match byte for
    // byte.
    EXPECT_EQ(lookUp(map, "\u2764"), "<miss>");
    EXPECT_EQ(lookUp(map, "\U0001F977\U0001F3FB"), "ninja_tone1");
    EXPECT_EQ(lookUp(map, "\U0001F44D\U0001F3FF"), "thumbsup_tone5");
    EXPECT_EQ(lookUp(map, "\U0001F1FA\U0001F1F2"), "flag_um");
    // Aliases resolve forward to the emoji, even though that emoji maps back to its primary name
    // (laughing).
    EXPECT_EQ(lookUp(map, "satisfied"), "\U0001F606");
    EXPECT_EQ(lookUp(map, "rolling_on_the_floor_laughing"), "\U0001F923");
    EXPECT_EQ(lookUp(map, "+1"), "\U0001F44D");
}

TEST(EmojiIndex, ReverseMapHoldsPrimaryNamesOnly) {
    const EmojiIndex& reverse = emojiIndexReverseMap();
    EXPECT_EQ(lookUp(reverse, "grinning"), "\U0001F600");
    EXPECT_EQ(lookUp(reverse, "laughing"), "\U0001F606");
    // Aliases such as satisfied and +1 are absent here, unlike in the forward map.
    EXPECT_EQ(lookUp(reverse, "satisfied"), "<miss>");
    EXPECT_EQ(lookUp(reverse, "+1"), "<miss>");
    EXPECT_EQ(lookUp(reverse, "pi\u00F1ata"), "\U0001FA85");
}

TEST(RgiEmoji, LongestSequenceAtPosition) {
    std::string_view family = "x\U0001F468\u200D\U0001F469\u200D\U0001F467y";
    // Offset 0 is the plain 'x', and 0 means no sequence starts there. From offset 1 the whole
    // joined sequence up to 'y' counts, which is every byte except the two letters.
    EXPECT_EQ(rgiEmojiLengthAt(family, 0), 0u);
    EXPECT_EQ(rgiEmojiLengthAt(family, 1), family.size() - 2);
    // Seven bytes: '1' is one byte, and each of the two code points after it takes three bytes in
    // UTF-8.
    EXPECT_EQ(rgiEmojiLengthAt("1\uFE0F\u20E3", 0), 7u);
    EXPECT_EQ(rgiEmojiLengthAt("1", 0), 0u);
    EXPECT_EQ(rgiEmojiLengthAt("\u2764", 0), 0u);
}

}  // namespace
}  // namespace sw::render
