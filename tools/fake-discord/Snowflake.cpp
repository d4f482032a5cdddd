/*
 * Converts between Unix milliseconds, Discord-style ids and timestamp text. Ids put milliseconds
 * since DISCORD_EPOCH_MS above 22 low bits. Timestamps are written with std::chrono calendar types
 * and read back by a small hand parser, all in UTC milliseconds.
 */
#include "tools/fake-discord/Snowflake.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace sw::fake {

std::uint64_t snowflakeAt(std::int64_t unixMs, std::uint32_t low) {
    const auto sinceEpoch = static_cast<std::uint64_t>(unixMs - DISCORD_EPOCH_MS);
    // One millisecond after DISCORD_EPOCH_MS with low 5 gives (1 << 22) | 5 = 4194309; bits of
    // `low` above the 22nd are dropped.
    return (sinceEpoch << 22) | (low & 0x3FFFFFu);
}

std::int64_t snowflakeUnixMs(std::uint64_t id) {
    // Drops the 22 low bits, so ids built with any `low` map back to the same millisecond.
    return static_cast<std::int64_t>(id >> 22) + DISCORD_EPOCH_MS;
}

std::optional<std::uint64_t> parseSnowflake(std::string_view text) {
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // For an unsigned target, from_chars rejects signs and reports overflow as an error. On
    // trailing characters such as "12a" it stops short of the end.
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string discordTimestamp(std::int64_t unixMs) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds{unixMs}};
    // floor rounds toward the earlier day, so times before 1970 still split into a valid date and
    // a non-negative time of day.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[80];
    // Milliseconds are padded with "000" to six fraction digits and the offset is always +00:00:
    // 1500 becomes "1970-01-01T00:00:01.500000+00:00".
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ld000+00:00", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                  long(clock.minutes().count()), long(clock.seconds().count()),
                  long(clock.subseconds().count()));
    return text;
}

namespace {

// Succeeds only when exactly `count` characters form the number; `pos` moves only on success.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
    if (pos + count > text.size()) {
        return false;
    }
    const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + pos + count, out);
    if (ec != std::errc{} || ptr != text.data() + pos + count) {
        return false;
    }
    pos += count;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::int64_t> parseIsoTimestamp(std::string_view text) {
    using namespace std::chrono;
    std::size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readDigits(text, pos, 4, y) || !expect(text, pos, '-') || !readDigits(text, pos, 2, mo) ||
        !expect(text, pos, '-') || !readDigits(text, pos, 2, d) || !expect(text, pos, 'T') ||
        !readDigits(text, pos, 2, h) || !expect(text, pos, ':') || !readDigits(text, pos, 2, mi) ||
        !expect(text, pos, ':') || !readDigits(text, pos, 2, s)) {
        return std::nullopt;
    }
    std::int64_t fractionMs = 0;
    // Digits beyond the third are read but ignored, and fewer digits are scaled up: ".5" gives 500
    // ms, ".123456" gives 123 ms.
    if (expect(text, pos, '.')) {
        int digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (digits < 3) {
                fractionMs = fractionMs * 10 + (text[pos] - '0');
            }
            ++digits;
            ++pos;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        for (; digits < 3; ++digits) {
            fractionMs *= 10;
        }
    }
    std::int64_t offsetMinutes = 0;
    if (!expect(text, pos, 'Z')) {
        // The sign is looked at before the expect calls below consume it.
        const bool negative = pos < text.size() && text[pos] == '-';
        int oh = 0, om = 0;
        if (!(expect(text, pos, '+') || expect(text, pos, '-')) || !readDigits(text, pos, 2, oh) ||
            !expect(text, pos, ':') || !readDigits(text, pos, 2, om)) {
            return std::nullopt;
        }
        // Local time minus the offset gives UTC: "+02:00" makes 120 minutes, subtracted as
        // 7,200,000 ms.
        offsetMinutes = (negative ? -1 : 1) * (oh * 60 + om);
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Checked only after parsing. Leftover text, impossible dates such as February 30 and
    // out-of-range clock fields all fail; a seconds value of 60 is accepted and rolls into the
    // next minute.
    if (pos != text.size() || !date.ok() || h > 23 || mi > 59 || s > 60) {
        return std::nullopt;
    }
    const auto midnight = sys_days{date}.time_since_epoch();
    const auto ms = duration_cast<milliseconds>(midnight + hours{h} + minutes{mi} + seconds{s}).count();
    return ms + fractionMs - offsetMinutes * 60'000;
}

}  // namespace sw::fake
