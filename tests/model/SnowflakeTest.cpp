/*
 * Checks that snowflake IDs are read as unsigned 64-bit decimal text and compared by numeric
 * value.
 */
#include <gtest/gtest.h>

#include "engine/model/Snowflake.h"

namespace sw::model {
namespace {

TEST(Snowflake, ReadsOnlyDecimalTextThatFitsIn64Bits) {
    EXPECT_EQ(snowflakeValue("0"), 0u);
    EXPECT_EQ(snowflakeValue("18446744073709551615"), UINT64_MAX);
    // Refused: empty text, 2^64, signs, trailing letters, whitespace and decimals. The
    // 21-character text of value 1 is refused even though "0042" is accepted below, so the limit
    // applies to the text's length.
    for (const char* bad :
         {"", "18446744073709551616", "-1", "+1", "12a", " 1", "1.0", "000000000000000000001"}) {
        EXPECT_FALSE(snowflakeValue(bad)) << bad;
    }
}

TEST(Snowflake, OrdersByValueNotByTextOrDouble) {
    EXPECT_LT(compareSnowflakes("9", "10"), 0);
    EXPECT_GT(compareSnowflakes("10", "9"), 0);
    // Equal when rounded to a double, different as integers.
    EXPECT_LT(compareSnowflakes("1234567890123456789", "1234567890123456790"), 0);
    EXPECT_EQ(compareSnowflakes("0042", "42"), 0);
    // Text that does not parse sorts before any valid ID.
    EXPECT_LT(compareSnowflakes("", "0"), 0);
    // Two unparseable texts compare equal.
    EXPECT_EQ(compareSnowflakes("x", "y"), 0);
}

}  // namespace
}  // namespace sw::model
