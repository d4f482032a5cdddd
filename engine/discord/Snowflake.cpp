/*
 * Converts between local wall-clock times and Discord ids. A date is parsed field by field, turned
 * into seconds with mktime, offset from DISCORD_EPOCH and shifted into the id's timestamp bits. An
 * id is shifted back to milliseconds and formatted with the local zone's offset. Bad input gives
 * "0", 0 or "" rather than an error.
 */
#include "engine/discord/Snowflake.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>

#include "engine/model/Snowflake.h"

namespace sw::discord {

namespace {

// Ids beyond 64 bits can only come from dates far in the future; they are written out whole.
__extension__ using Wide = unsigned __int128;

constexpr int TIMESTAMP_SHIFT = 22;

// Every character is checked before from_chars runs, so the parse never stops early, and at most
// four digits always fit an int. The caller must already have checked that offset plus length lies
// inside text.
std::optional<int> field(std::string_view text, std::size_t offset, std::size_t length) {
    int value = 0;
    const char* begin = text.data() + offset;
    const char* end = begin + length;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9') {
            return std::nullopt;
        }
    }
    std::from_chars(begin, end, value);
    return value;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

// Seconds since 1970 of a zero-padded local "YYYY/MM/DD HH:MM:SS", or nothing when the text is
// not one or names a day or time that does not exist.
std::optional<std::int64_t> localSeconds(std::string_view text) {
    if (text.size() != 19 || text[4] != '/' || text[7] != '/' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto year = field(text, 0, 4), month = field(text, 5, 2), day = field(text, 8, 2);
    const auto hour = field(text, 11, 2), minute = field(text, 14, 2), second = field(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    // Checked here because mktime would quietly normalise a day such as February 30 into March.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    local.tm_hour = *hour;
    local.tm_min = *minute;
    local.tm_sec = *second;
    local.tm_isdst = -1;  // let the zone's rules decide, as for any wall-clock reading
    const std::time_t seconds = std::mktime(&local);
    // mktime signals failure with -1. That also rejects the one second before 1970, which lies
    // before Discord's epoch anyway.
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(seconds);
}

// The standard library has no to_string for a 128-bit value, so digits are made lowest first and
// prepended.
std::string toDecimal(Wide value) {
    if (value == 0) {
        return "0";
    }
    std::string digits;
    while (value != 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return digits;
}

}  // namespace

std::string dateToSnowflake(std::string_view localDateTime) {
    std::string text(localDateTime);
    for (char& c : text) {
        if (c == '-') {
            c = '/';
        }
    }
    if (const auto t = text.find('T'); t != std::string::npos) {
        text[t] = ' ';
    }
    const auto seconds = localSeconds(text);
    if (!seconds) {
        return "0";
    }
    // Example in a UTC zone: "2015-01-01T00:00:01" gives 1420070401000 ms, which is 1000 ms after
    // the epoch, and 1000 << 22 is 4194304000.
    const std::int64_t ms = *seconds * 1000;
    if (ms < static_cast<std::int64_t>(DISCORD_EPOCH)) {
        return "0";
    }
    // The shift is done in 128 bits because a millisecond count above 42 bits would lose its top
    // bits in 64.
    return toDecimal(static_cast<Wide>(static_cast<std::uint64_t>(ms) - DISCORD_EPOCH) << TIMESTAMP_SHIFT);
}

bool isDiscordId(std::string_view text) {
    return model::snowflakeValue(text).has_value();
}

std::int64_t snowflakeToMs(std::string_view snowflake) {
    const std::optional<std::uint64_t> id = model::snowflakeValue(snowflake);
    // Example: 4194304000 >> 22 is 1000, and adding the epoch gives 1420070401000. Any valid id
    // gives at least DISCORD_EPOCH, so 0 marks only text that is not an id.
    return id ? static_cast<std::int64_t>((*id >> TIMESTAMP_SHIFT) + DISCORD_EPOCH) : 0;
}

std::string snowflakeToIso8601(std::string_view snowflake) {
    const std::int64_t ms = snowflakeToMs(snowflake);
    if (ms == 0) {
        return "";
    }
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        return "";
    }
    // tm_gmtoff is the zone's offset east of UTC in seconds at that moment; -19800 gives 330
    // minutes and so "-05:30".
    const long offsetMinutes = local.tm_gmtoff / 60;
    const char sign = offsetMinutes >= 0 ? '+' : '-';
    const long absoluteOffset = offsetMinutes >= 0 ? offsetMinutes : -offsetMinutes;
    char buffer[128];
    // The milliseconds are written as three digits followed by "0000", giving seven fractional
    // digits, so .123 becomes ".1230000".
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d0000%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(ms % 1000), sign, absoluteOffset / 60, absoluteOffset % 60);
    return buffer;
}

}  // namespace sw::discord
