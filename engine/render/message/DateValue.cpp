/*
 * Parses date strings into UTC milliseconds with a small cursor reader, and splits instants back
 * into calendar fields. The parser reads the date, an optional time, fraction and offset in that
 * order and rejects any leftover text. It then converts with timegm when an offset is known, or
 * with mktime in the local zone otherwise.
 */
#include "engine/render/message/DateValue.h"

#include <cctype>
#include <ctime>

namespace sw::render {
namespace {

// A cursor over the text. Each read advances only past what it accepts, so a failed take leaves
// the position unchanged.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool done() const { return at_ == text_.size(); }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    // Between `min` and `max` decimal digits; -1 when there are fewer than `min`.
    long digits(std::size_t min, std::size_t max, std::size_t* count = nullptr) {
        long value = 0;
        std::size_t n = 0;
        while (n < max && at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            value = value * 10 + (text_[at_] - '0');
            ++at_;
            ++n;
        }
        if (count) {
            *count = n;
        }
        // Reading stops at max digits even when more follow, so digits(2, 2) on "123" reads 12 and
        // leaves the 3.
        return n < min ? -1 : value;
    }
    void skipDigits() {
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            ++at_;
        }
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Rounds toward negative infinity: floorDiv(-1, 1000) is -1, where plain division gives 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool validDay(long year, long month, long day) {
    // February allows 29 here; the leap-year rule below cuts it to 28 in common years.
    static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > DAYS[month - 1]) {
        return false;
    }
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

}  // namespace

std::optional<std::int64_t> parseDateValue(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    Reader in(text);
    long year = in.digits(4, 4);
    if (year < 0) {
        return std::nullopt;
    }
    // The first separator decides the form. "/" means the picker's form, with a one- or two-digit
    // month and day; "-" means the ISO form, with exactly two digits each.
    bool slashes = in.peek() == '/';
    if (!in.take(slashes ? '/' : '-')) {
        return std::nullopt;
    }
    long month = slashes ? in.digits(1, 2) : in.digits(2, 2);
    if (month < 0 || !in.take(slashes ? '/' : '-')) {
        return std::nullopt;
    }
    long day = slashes ? in.digits(1, 2) : in.digits(2, 2);
    if (day < 0 || !validDay(year, month, day)) {
        return std::nullopt;
    }

    long hour = 0, minute = 0, second = 0, millisecond = 0;
    bool hasTime = in.take('T') || in.take(' ');
    if (hasTime) {
        hour = in.digits(2, 2);
        if (hour < 0 || !in.take(':') || (minute = in.digits(2, 2)) < 0) {
            return std::nullopt;
        }
        if (in.take(':') && (second = in.digits(2, 2)) < 0) {
            return std::nullopt;
        }
        if (in.take('.')) {
            std::size_t count = 0;
            // The fraction is scaled to milliseconds: ".5" reads one digit and becomes 500, and
            // ".123456" reads 123 with the rest skipped.
            long fraction = in.digits(1, 3, &count);
            if (fraction < 0) {
                return std::nullopt;
            }
            for (; count < 3; ++count) {
                fraction *= 10;
            }
            millisecond = fraction;
            in.skipDigits();  // finer than milliseconds is dropped
        }
        // 24:00 is accepted only when every smaller field is zero.
        if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second || millisecond))) {
            return std::nullopt;
        }
    }

    std::optional<long> offsetMinutes;
    if (hasTime && in.take('Z')) {
        offsetMinutes = 0;
    } else if (hasTime && (in.peek() == '+' || in.peek() == '-')) {
        // The comma expression consumes a "+" when there is no "-". The colon is optional, so
        // "+0530" and "+05:30" both give 330.
        long sign = in.take('-') ? -1 : (in.take('+'), 1);
        long hours = in.digits(2, 2);
        in.take(':');
        long minutes = in.digits(2, 2);
        if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        offsetMinutes = sign * (hours * 60 + minutes);
    } else if (!hasTime && !slashes) {
        offsetMinutes = 0;  // an ISO date alone means midnight UTC
    }
    if (!in.done()) {
        return std::nullopt;
    }

    std::tm fields{};
    fields.tm_year = static_cast<int>(year - 1900);
    fields.tm_mon = static_cast<int>(month - 1);
    fields.tm_mday = static_cast<int>(day);
    fields.tm_hour = static_cast<int>(hour);
    fields.tm_min = static_cast<int>(minute);
    fields.tm_sec = static_cast<int>(second);
    std::int64_t seconds;
    if (offsetMinutes) {
        seconds = static_cast<std::int64_t>(timegm(&fields)) - *offsetMinutes * 60;
    } else {
        // tzset re-reads TZ so that a zone changed while running is used. A tm_isdst of -1 lets
        // mktime decide whether daylight time applies.
        tzset();
        fields.tm_isdst = -1;
        seconds = static_cast<std::int64_t>(mktime(&fields));
    }
    return seconds * 1000 + millisecond;
}

DateFields dateFields(std::int64_t epochMs, bool useUtc) {
    auto seconds = static_cast<std::time_t>(floorDiv(epochMs, 1000));
    std::tm fields{};
    if (useUtc) {
        gmtime_r(&seconds, &fields);
    } else {
        tzset();
        localtime_r(&seconds, &fields);
    }
    DateFields out;
    out.year = fields.tm_year + 1900;
    out.month = fields.tm_mon + 1;
    out.day = fields.tm_mday;
    out.hour = fields.tm_hour;
    out.minute = fields.tm_min;
    out.second = fields.tm_sec;
    // Using floorDiv keeps the millisecond in 0..999 for instants before 1970: -1 ms gives second
    // -1 and millisecond 999.
    out.millisecond = static_cast<int>(epochMs - floorDiv(epochMs, 1000) * 1000);
    // tm_gmtoff is in seconds east of UTC, so 3600 gives 60.
    out.offsetMinutes = useUtc ? 0 : static_cast<int>(fields.tm_gmtoff / 60);
    return out;
}

}  // namespace sw::render
