/*
 * Checks the conversions between Discord snowflake ids and time: local date text to a decimal id
 * string, an id to Unix milliseconds, and an id to a local ISO 8601 string with its offset.
 * Zone-dependent cases build their TimeZoneGuard inside the loop body, so each zone lasts for one
 * case only. Bad input gives "0", 0 or an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/discord/Snowflake.h"
#include "support/TimeZoneGuard.h"

using sw::discord::dateToSnowflake;
using sw::discord::snowflakeToIso8601;
using sw::discord::snowflakeToMs;

// An id is the milliseconds since 2015-01-01 UTC shifted left 22 bits, so one second past that
// epoch is 1000 << 22 = 4194304000, in both the slash form and the ISO 'T' form.
TEST(Snowflake, DateToSnowflakeReadsLocalTime) {
    struct Case {
        const char* zone;
        const char* date;
        const char* expected;
    } cases[] = {
        {"UTC0", "2015/01/01 00:00:00", "0"},
        {"UTC0", "2015/01/01 00:00:01", "4194304000"},
        {"UTC0", "2015-01-01T00:00:01", "4194304000"},
        // One hour east of Greenwich the same wall-clock second is an hour earlier.
        {"CET-1", "2015/01/01 01:00:01", "4194304000"},
        {"UTC0", "2024/03/05 14:07:09", "1214574929903616000"},
        // Before Discord's epoch no message can exist: the lowest id, not a wrapped-around one.
        {"UTC0", "2014/12/31 23:59:59", "0"},
        {"CET-1", "2015/01/01 00:30:00", "0"},
        {"UTC0", "1970/01/01 00:00:00", "0"},
    };
    for (const auto& c : cases) {
        TimeZoneGuard zone(c.zone);
        EXPECT_EQ(dateToSnowflake(c.date), c.expected) << c.zone << " " << c.date;
    }
}

// The id comes back as a decimal string, so a value wider than 64 bits is kept whole instead of
// overflowing.
TEST(Snowflake, DateToSnowflakeKeepsIdsBeyondSixtyFourBits) {
    TimeZoneGuard zone("UTC0");
    // 9999-12-31T23:59:59Z: (253402300799000 - DISCORD_EPOCH) << 22 does not fit 64 bits.
    EXPECT_EQ(dateToSnowflake("9999/12/31 23:59:59"), "1056890076891447296000");
}

// Impossible dates (30 February, 29 February 2023, month 13, hour 24, minute 60), a one-digit
// month, a trailing zone letter and placeholder text all give "0", while 29 February of 2024 is
// read.
TEST(Snowflake, DateToSnowflakeRejectsWhatIsNotADate) {
    TimeZoneGuard zone("UTC0");
    for (const char* text :
         {"", "2024/02/30 00:00:00", "2023/02/29 12:00:00", "2024/13/01 00:00:00", "2024/01/01 24:00:00",
          "2024/01/01 00:60:00", "2024/1/01 00:00:00", "2024/01/01 00:00:00Z", "yyyy/mm/dd hh:mm:ss"}) {
        EXPECT_EQ(dateToSnowflake(text), "0") << text;
    }
    EXPECT_NE(dateToSnowflake("2024/02/29 00:00:00"), "0");
}

// The id is shifted right 22 bits and the epoch added: the largest 64-bit id gives (2^42 - 1) +
// 1420070400000 = 5818116911103. A sign, a leading space, other characters or more than 64 bits
// give 0.
TEST(Snowflake, SnowflakeToMs) {
    struct Case {
        const char* id;
        std::int64_t expected;
    } cases[] = {
        {"0", 1420070400000},
        {"4194304000", 1420070401000},
        {"175928847299117063", 1462015105796},
        {"18446744073709551615", 5818116911103},  // the largest 64-bit id
        {"", 0},
        {"12ab", 0},
        {"-4194304000", 0},
        {" 4194304000", 0},
        {"18446744073709551616", 0},  // does not fit 64 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snowflakeToMs(c.id), c.expected) << c.id;
    }
}

// POSIX TZ strings set the offset: late April is summer time (+02:00) in the CET rule, and
// "<-0330>3:30" puts 11:18 UTC at 07:48; fractions take seven digits.
TEST(Snowflake, SnowflakeToIso8601WritesLocalTimeWithItsOffset) {
    struct Case {
        const char* zone;
        const char* id;
        const char* expected;
    } cases[] = {
        {"UTC0", "175928847299117063", "2016-04-30T11:18:25.7960000+00:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "175928847299117063", "2016-04-30T13:18:25.7960000+02:00"},
        {"<-0330>3:30", "175928847299117063", "2016-04-30T07:48:25.7960000-03:30"},
        {"UTC0", "0", "2015-01-01T00:00:00.0000000+00:00"},
        {"UTC0", "", ""},
        {"UTC0", "abc", ""},
    };
    for (const auto& c : cases) {
        TimeZoneGuard zone(c.zone);
        EXPECT_EQ(snowflakeToIso8601(c.id), c.expected) << c.zone << " " << c.id;
    }
}
