/*
 * Checks date formatting used when rendering messages. It covers ISO texts in UTC and in the
 * process time zone, the locale's short styles through LocalTimeFormatter, and markdown timestamp
 * styles. It also covers the fixed fallback forms when the locale has no formatter, and the
 * wording of a preamble date range. The two long tests compare against ICU formatting each instant
 * with a fresh formatter. Both formatters reuse texts of a second, minute or day, and must never
 * show text left over from another instant. TimeZoneGuard sets the process zone for its scope.
 */
#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/markdown/TimestampFormat.h"
#include "engine/render/message/DateValue.h"
#include "engine/render/message/IsoDateFormat.h"
#include "engine/render/message/LocalTimeFormatter.h"
#include "engine/render/message/PreambleDateRange.h"
#include "support/TimeZoneGuard.h"

using namespace sw::render;

// The first form drops trailing zeros of the milliseconds, and the whole fraction when it is zero.
// The round-trip form writes seven fraction digits. A +02:00 input is shifted to Z, so 05:04
// becomes 03:04, and digits past the milliseconds are cut, so .123456 becomes .123. Unparseable
// text comes back unchanged, including an impossible day and trailing junk.
TEST(IsoDateFormats, InUtc) {
    struct Case {
        const char* value;
        const char* withOffset;
        const char* roundTrip;
    };
    const Case cases[] = {
        {"2024-01-02T03:04:05.100Z", "2024-01-02T03:04:05.1Z", "2024-01-02T03:04:05.1000000Z"},
        {"2024-01-02T03:04:05.000Z", "2024-01-02T03:04:05Z", "2024-01-02T03:04:05.0000000Z"},
        {"2024-01-02T03:04:05.123456+00:00", "2024-01-02T03:04:05.123Z", "2024-01-02T03:04:05.1230000Z"},
        {"2024-01-02T05:04:05.120+02:00", "2024-01-02T03:04:05.12Z", "2024-01-02T03:04:05.1200000Z"},
        {"1969-12-31T23:59:59.500Z", "1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.5000000Z"},
        {"2024-01-02", "2024-01-02T00:00:00Z", "2024-01-02T00:00:00.0000000Z"},
        // not dates: returned as they are
        {"", "", ""},
        {"yesterday", "yesterday", "yesterday"},
        {"2024-02-30T00:00:00Z", "2024-02-30T00:00:00Z", "2024-02-30T00:00:00Z"},
        {"2024-01-02T03:04:05Zjunk", "2024-01-02T03:04:05Zjunk", "2024-01-02T03:04:05Zjunk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatIsoWithOffsetAndForceMs(c.value), c.withOffset) << c.value;
        EXPECT_EQ(formatRoundTripDate(c.value), c.roundTrip) << c.value;
    }
}

// With false, the output is local time with that instant's offset. New York is -05:00 in January
// and -04:00 in July, and Kolkata has a half-hour offset.
TEST(IsoDateFormats, InLocalTimeWritesTheOffsetOfThatInstant) {
    TimeZoneGuard zone("America/New_York");
    EXPECT_EQ(formatIsoWithOffsetAndForceMs("2024-01-02T03:04:05.100Z", false),
              "2024-01-01T22:04:05.1-05:00");
    EXPECT_EQ(formatRoundTripDate("2024-07-02T03:04:05.123Z", false), "2024-07-01T23:04:05.1230000-04:00");
    {
        TimeZoneGuard india("Asia/Kolkata");
        EXPECT_EQ(formatIsoWithOffsetAndForceMs("2024-01-02T03:04:05Z", false), "2024-01-02T08:34:05+05:30");
    }
    TimeZoneGuard utc("UTC");
    EXPECT_EQ(formatIsoWithOffsetAndForceMs("2024-01-02T03:04:05Z", false), "2024-01-02T03:04:05+00:00");
}

TEST(LocalTimeFormatter, ShortStylesOfTheLocaleInUtcOrLocalTime) {
    TimeZoneGuard zone("Europe/Berlin");
    const char* instant = "2024-01-02T15:04:05.000Z";
    LocalTimeFormatter utc("en-US", true);
    EXPECT_EQ(utc.formatLocalTime(instant), "1/2/24, 3:04\u202FPM");
    EXPECT_EQ(utc.formatTimeOnly(instant), "3:04\u202FPM");
    LocalTimeFormatter local("de-DE", false);
    EXPECT_EQ(local.formatLocalTime(instant), "02.01.24, 16:04");
    EXPECT_EQ(local.formatLocalTime("2024/07/02 09:30:00"), "02.07.24, 09:30");  // picker text, local
    EXPECT_EQ(local.formatLocalTime("not a date"), "");
}

TEST(LocalTimeFormatter, ReusedTextsReadExactlyAsIcuWritesThem) {
    // The formatter reuses the text of a minute and of a day. Instants run across midnight, both
    // daylight-saving changes of the zone and back again, in locales that put the time first,
    // last, with day periods or other digits; each must read as ICU formats it on its own.
    TimeZoneGuard zone("America/New_York");
    // Nine times on each of four days. March 9 to 10 straddles the spring change, November 3 the
    // autumn one, and December 31 the year end. 04:59:59.999Z and 05:00Z straddle New York
    // midnight in winter.
    std::vector<std::string> instants;
    for (const char* day : {"2024-03-09", "2024-03-10", "2024-11-03", "2024-12-31"}) {
        for (const char* time :
             {"T00:00:00.000Z", "T04:59:59.999Z", "T05:00:00.000Z", "T06:30:15.000Z", "T06:30:45.000Z",
              "T11:59:00.000Z", "T12:00:00.000Z", "T16:01:00.000Z", "T23:59:59.000Z"}) {
            instants.push_back(std::string(day) + time);
        }
    }
    // A new year follows, then a day already formatted earlier, which would expose a stale reused
    // day text.
    instants.push_back("2025-01-01T00:00:30.000Z");
    instants.push_back("2024-03-09T06:30:15.000Z");  // a day already left behind
    // Builds a new ICU formatter on every call, so its output carries nothing over from earlier
    // instants. kNone as the date style gives the time alone, matching formatTimeOnly.
    auto icuText = [](const char* locale, bool utc, icu::DateFormat::EStyle dateStyle, std::int64_t ms) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
            dateStyle, icu::DateFormat::kShort, icu::Locale::forLanguageTag(locale, status)));
        formatter->adoptTimeZone(icu::TimeZone::createTimeZone(utc ? "UTC" : "America/New_York"));
        icu::UnicodeString text;
        formatter->format(static_cast<UDate>(ms), text);
        std::string out;
        return text.toUTF8String(out);
    };
    for (const char* locale :
         {"en-US", "de-DE", "ja-JP", "ko-KR", "zh-TW", "ar-EG", "fa-IR", "hu-HU", "fr-CA"}) {
        for (bool utc : {true, false}) {
            LocalTimeFormatter formatter(locale, utc);
            for (const std::string& instant : instants) {
                // parseDateValue gives milliseconds since the epoch. Every instant here parses, so
                // the dereference holds.
                const std::int64_t ms = *parseDateValue(instant);
                EXPECT_EQ(formatter.formatLocalTime(instant),
                          icuText(locale, utc, icu::DateFormat::kShort, ms))
                    << locale << " " << utc << " " << instant;
                EXPECT_EQ(formatter.formatTimeOnly(instant), icuText(locale, utc, icu::DateFormat::kNone, ms))
                    << locale << " " << utc << " " << instant;
            }
        }
    }
}

TEST(TimestampFormat, ReusedTextsReadExactlyAsIcuWritesThem) {
    // Markdown timestamps reuse the texts of a second, a minute and a day. Every style, in UTC and in
    // a zone with daylight saving time, must read as ICU formats the instant on its own: across
    // midnight, both changes of the zone (the instant of a change, then one just before it; 01:30
    // happens twice in November), noon and the second after it for day periods, seconds within one
    // minute, and days far apart, before 1970 and before the zone's standard time.
    TimeZoneGuard zone("America/New_York");
    std::vector<std::int64_t> instants;
    for (const char* instant :
         {"2024-01-02T00:00:00.000Z", "2024-01-01T23:59:59.999Z", "2024-01-02T04:59:59.999Z",
          "2024-01-02T05:00:00.000Z", "2024-01-02T12:00:00.000Z", "2024-01-02T12:00:01.000Z",
          "2024-01-02T15:04:05.000Z", "2024-01-02T15:04:59.999Z", "2024-01-02T17:00:00.000Z",
          "2024-01-02T17:00:01.000Z", "2024-03-10T07:00:00.000Z", "2024-03-10T06:59:59.999Z",
          "2024-03-10T07:30:00.000Z", "2024-11-03T06:00:00.000Z", "2024-11-03T05:30:00.000Z",
          "2024-11-03T06:30:00.000Z", "1970-01-01T00:00:00.000Z", "1969-12-31T23:59:59.999Z",
          "1850-06-15T12:34:56.000Z", "0001-01-01T00:00:00.000Z", "2038-01-19T03:14:08.000Z",
          "2999-12-31T23:59:00.000Z"}) {
        instants.push_back(*parseDateValue(instant));
    }
    // -1 ms and the range extremes ±MAX_DATE_MS test the edges.
    instants.insert(instants.end(), {-1, -MAX_DATE_MS, MAX_DATE_MS});
    // firstPass marks where the reversed copy begins. On that second pass the formatter may
    // already hold texts from the first, and any failure there is tagged "(again)".
    const std::int64_t firstPass = static_cast<std::int64_t>(instants.size());
    instants.insert(instants.end(), instants.rbegin(), instants.rend());  // the same again, from kept texts

    struct Style {
        const char* format;
        icu::DateFormat::EStyle date;
        icu::DateFormat::EStyle time;
    };
    // Each markdown style letter is paired with the ICU date and time styles it must match. Here R
    // and the empty style are expected to read like f.
    const Style styles[] = {
        {"t", icu::DateFormat::kNone, icu::DateFormat::kShort},
        {"T", icu::DateFormat::kNone, icu::DateFormat::kMedium},
        {"d", icu::DateFormat::kShort, icu::DateFormat::kNone},
        {"D", icu::DateFormat::kLong, icu::DateFormat::kNone},
        {"f", icu::DateFormat::kShort, icu::DateFormat::kShort},
        {"F", icu::DateFormat::kLong, icu::DateFormat::kMedium},
        {"R", icu::DateFormat::kShort, icu::DateFormat::kShort},
        {"", icu::DateFormat::kShort, icu::DateFormat::kShort},
    };
    // These locales vary digits, calendars and time order; one tag forces a 24-hour cycle and
    // another the Japanese calendar.
    for (const char* locale : {"en-US", "de-DE", "ja-JP", "ar-EG", "fa-IR", "th-TH", "zh-CN", "zh-TW",
                               "fr-FR", "hi-IN", "ko-KR", "en-US-u-hc-h23", "ja-JP-u-ca-japanese"}) {
        for (bool utc : {true, false}) {
            for (const Style& style : styles) {
                UErrorCode status = U_ZERO_ERROR;
                std::unique_ptr<icu::DateFormat> icuFormat(icu::DateFormat::createDateTimeInstance(
                    style.date, style.time, icu::Locale::forLanguageTag(locale, status)));
                icuFormat->adoptTimeZone(icu::TimeZone::createTimeZone(utc ? "UTC" : "America/New_York"));
                for (std::size_t i = 0; i < instants.size(); ++i) {
                    icu::UnicodeString text;
                    icuFormat->format(static_cast<UDate>(instants[i]), text);
                    std::string expected;
                    text.toUTF8String(expected);
                    EXPECT_EQ(formatTimestampDate(instants[i], style.format, locale, utc), expected)
                        << locale << " " << style.format << " utc=" << utc << " " << instants[i]
                        << (static_cast<std::int64_t>(i) < firstPass ? "" : " (again)");
                }
            }
        }
    }
}

// An invalid tag leaves no ICU formatter, so fixed forms are expected. The full text is
// year-month-day with a 24-hour time. The time alone is a 12-hour time with AM or PM, so 00:09
// reads 12:09 AM.
TEST(LocalTimeFormatter, FixedFormsWithoutAFormatterForTheLocale) {
    LocalTimeFormatter broken("not a locale!", true);
    EXPECT_EQ(broken.formatLocalTime("2024-01-02T15:04:05Z"), "2024-01-02 15:04");
    EXPECT_EQ(broken.formatTimeOnly("2024-01-02T15:04:05Z"), "3:04 PM");
    EXPECT_EQ(broken.formatTimeOnly("2024-01-02T00:09:05Z"), "12:09 AM");
}

// Both bounds give "Between", only the start gives "After", and only the end gives "Before". An
// unparseable bound counts as absent, and no bounds give an empty string. Bounds may use - or / as
// the date separator.
TEST(FormatPreambleDateRange, NamesTheBoundsThatArePresent) {
    TimeZoneGuard zone("UTC");
    LocalTimeFormatter formatter("en-US", true);
    auto format = [&](std::string_view value) { return formatter.formatLocalTime(value); };
    EXPECT_EQ(formatPreambleDateRange("2024-01-02 03:04:05", "2024/02/03 04:05:06", format),
              "Between 1/2/24, 3:04\u202FAM and 2/3/24, 4:05\u202FAM");
    EXPECT_EQ(formatPreambleDateRange("2024/01/02 03:04:05", "", format), "After 1/2/24, 3:04\u202FAM");
    EXPECT_EQ(formatPreambleDateRange("garbage", "2024/01/02 03:04:05", format),
              "Before 1/2/24, 3:04\u202FAM");
    EXPECT_EQ(formatPreambleDateRange("", "", format), "");
}
