/*
 * Checks the number helpers used in rendered messages: rounding half to even, whole numbers
 * grouped per locale, whole percentages, one-decimal offsets and file sizes in binary units. Each
 * locale table includes a name no formatter accepts, which pins the fallback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/message/NumberFormat.h"

using namespace sw::render;

TEST(RoundToEven, RoundsHalvesToEven) {
    EXPECT_EQ(roundToEven(2.5), 2);
    EXPECT_EQ(roundToEven(3.5), 4);
    EXPECT_EQ(roundToEven(-2.5), -2);
    EXPECT_EQ(roundToEven(2.6), 3);
    EXPECT_EQ(roundToEven(-1.4), -1);
}

TEST(FormatNumberN0, GroupsByLocale) {
    struct Case {
        double value;
        const char* locale;
        const char* expected;
    };
    // N0 rounds halves to even (2.5 to 2, -1234.5 to -1,234), drops the sign of a zero result, and
    // writes NaN and infinity as 0.
    const Case cases[] = {
        {1234567, "en-US", "1,234,567"},
        {1234567, "de-DE", "1.234.567"},
        {2.5, "en-US", "2"},
        {-1234.5, "en-US", "-1,234"},
        {-0.4, "en-US", "0"},
        {std::nan(""), "en-US", "0"},
        {std::numeric_limits<double>::infinity(), "en-US", "0"},
        {1234567, "not a locale!", "1,234,567"},  // no formatter: groups of three
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumberN0(c.value, c.locale), c.expected) << c.value << " " << c.locale;
    }
}

TEST(FormatPercentP0, RoundsHalvesUpAndUsesOrdinarySpaces) {
    struct Case {
        double share;
        const char* locale;
        const char* expected;
    };
    // With a formatter, halves round up (0.125 to 13%) and de-DE and fr-FR put a plain space
    // before %; the fallback rounds 12.5 down to 12%.
    const Case cases[] = {
        {0.125, "en-US", "13%"},       {0.5, "en-US", "50%"},           {0.135, "en-US", "14%"},
        {0.125, "de-DE", "13 %"},      {1, "fr-FR", "100 %"},           {0, "en-US", "0%"},
        {std::nan(""), "en-US", "0%"}, {0.125, "not a locale!", "12%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatPercentP0(c.share, c.locale), c.expected) << c.share << " " << c.locale;
    }
}

TEST(FormatOffsetNumber, OneDecimalShortestForm) {
    EXPECT_EQ(formatOffsetNumber(2), "2");
    EXPECT_EQ(formatOffsetNumber(5.5), "5.5");
    EXPECT_EQ(formatOffsetNumber(-3.5), "-3.5");
    // 5.75 rounds to 5.8, and -0.01 rounds to zero, printed as 0 without a sign.
    EXPECT_EQ(formatOffsetNumber(5.75), "5.8");
    EXPECT_EQ(formatOffsetNumber(-0.01), "0");
}

TEST(FormatFileSize, PicksTheLargestWholeUnit) {
    struct Case {
        double bytes;
        const char* expected;
    };
    // The unit is picked before rounding: 1048575 is 1023.999 KB, which prints as 1024 KB; up to
    // two decimals are kept, so 123456789 / 1048576 ≈ 117.737 gives 117.74.
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {1152, "1.13 KB"},  // 1.125: an exact half rounds up, as toFixed does
        {1048575, "1024 KB"},
        {123456789, "117.74 MB"},
        {5.0 * 1024 * 1024 * 1024, "5 GB"},
        {std::nan(""), "0 bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFileSize(c.bytes), c.expected) << c.bytes;
    }
}
