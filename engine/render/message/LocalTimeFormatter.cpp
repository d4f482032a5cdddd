#include "engine/render/message/LocalTimeFormatter.h"

#include <unicode/fpositer.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/render/message/DateValue.h"

namespace sw::render {
namespace {

constexpr std::int64_t MS_PER_MINUTE = 60'000;
constexpr std::int64_t MINUTES_PER_DAY = 24 * 60;
// Minutes of the day for a few offsets at most (UTC, or local time on both sides of a change).
constexpr std::size_t MAX_CACHED_MINUTES = 4 * MINUTES_PER_DAY;

std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

std::unique_ptr<icu::DateFormat> makeFormatter(std::string_view tag, icu::DateFormat::EStyle dateStyle) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), tag.size()), status);
    if (tag.empty()) {
        locale = icu::Locale::getDefault();
        status = U_ZERO_ERROR;
    }
    if (U_FAILURE(status) || locale.isBogus()) {
        return nullptr;
    }
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(dateStyle, icu::DateFormat::kShort, locale));
    return formatter;
}

// True when the formatter's pattern shows nothing finer than minutes, so that every instant of one
// minute reads alike.
bool showsNoSeconds(const icu::DateFormat* formatter) {
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(formatter);
    if (simple == nullptr) {
        return false;
    }
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    bool quoted = false;
    for (std::int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && (c == u's' || c == u'S' || c == u'A')) {
            return false;
        }
    }
    return true;
}

bool isTimeOfDayField(std::int32_t field) {
    switch (field) {
        case UDAT_HOUR_OF_DAY1_FIELD:
        case UDAT_HOUR_OF_DAY0_FIELD:
        case UDAT_HOUR1_FIELD:
        case UDAT_HOUR0_FIELD:
        case UDAT_MINUTE_FIELD:
        case UDAT_AM_PM_FIELD:
        case UDAT_AM_PM_MIDNIGHT_NOON_FIELD:
        case UDAT_FLEXIBLE_DAY_PERIOD_FIELD:
            return true;
        default:
            return false;
    }
}

std::string utf8Of(const icu::UnicodeString& text) {
    std::string out;
    return text.toUTF8String(out);
}

}  // namespace

LocalTimeFormatter::LocalTimeFormatter(std::string_view locale, bool useUtc)
    : useUtc_(useUtc),
      dateTime_(makeFormatter(locale, icu::DateFormat::kShort)),
      timeOnly_(makeFormatter(locale, icu::DateFormat::kNone)),
      timesReusable_(showsNoSeconds(dateTime_.get()) && showsNoSeconds(timeOnly_.get())) {}

LocalTimeFormatter::~LocalTimeFormatter() = default;

std::string LocalTimeFormatter::format(icu::DateFormat& formatter, std::int64_t epochMs, int offsetMinutes,
                                       icu::FieldPositionIterator* fields) const {
    // The zone is set per instant from the C library so that TZ, read at every call, decides it.
    formatter.adoptTimeZone(new icu::SimpleTimeZone(offsetMinutes * 60 * 1000, useUtc_ ? "UTC" : "local"));
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    formatter.format(static_cast<UDate>(epochMs), text, fields, status);
    return utf8Of(text);
}

std::string LocalTimeFormatter::timeOnly(std::int64_t epochMs, int offsetMinutes) const {
    if (!timesReusable_) {
        return format(*timeOnly_, epochMs, offsetMinutes);
    }
    const std::int64_t localMinute = floorDivide(epochMs, MS_PER_MINUTE) + offsetMinutes;
    const std::int64_t key = static_cast<std::int64_t>(offsetMinutes) * MINUTES_PER_DAY +
                             (localMinute - floorDivide(localMinute, MINUTES_PER_DAY) * MINUTES_PER_DAY);
    if (auto found = timeOfMinute_.find(key); found != timeOfMinute_.end()) {
        return found->second;
    }
    if (timeOfMinute_.size() >= MAX_CACHED_MINUTES) {
        timeOfMinute_.clear();
    }
    return timeOfMinute_.emplace(key, format(*timeOnly_, epochMs, offsetMinutes)).first->second;
}

LocalTimeFormatter::DayFrame LocalTimeFormatter::frameOf(std::int64_t epochMs, int offsetMinutes,
                                                         std::int64_t day) const {
    DayFrame frame{.day = day, .offsetMinutes = offsetMinutes, .usable = false, .before = {}, .after = {}};
    icu::FieldPositionIterator fields;
    const std::string text = format(*dateTime_, epochMs, offsetMinutes, &fields);
    // The time's fields must lie together, with no date field among them.
    std::int32_t start = -1;
    std::int32_t end = -1;
    icu::FieldPosition position;
    std::vector<std::pair<std::int32_t, std::int32_t>> dateSpans;
    while (fields.next(position)) {
        if (isTimeOfDayField(position.getField())) {
            start = start < 0 ? position.getBeginIndex() : std::min(start, position.getBeginIndex());
            end = std::max(end, position.getEndIndex());
        } else {
            dateSpans.emplace_back(position.getBeginIndex(), position.getEndIndex());
        }
    }
    if (start < 0 || std::any_of(dateSpans.begin(), dateSpans.end(),
                                 [&](const auto& span) { return span.first < end && span.second > start; })) {
        return frame;
    }
    // Field positions count UTF-16 units; the text is cut there and both sides kept as UTF-8.
    const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(text);
    const std::string time = utf8Of(wide.tempSubString(start, end - start));
    if (time != timeOnly(epochMs, offsetMinutes)) {
        return frame;
    }
    frame.before = utf8Of(wide.tempSubString(0, start));
    frame.after = utf8Of(wide.tempSubString(end));
    frame.usable = true;
    return frame;
}

std::string LocalTimeFormatter::dateTime(std::int64_t epochMs, int offsetMinutes) const {
    if (!timesReusable_) {
        return format(*dateTime_, epochMs, offsetMinutes);
    }
    const std::int64_t day =
        floorDivide(floorDivide(epochMs, MS_PER_MINUTE) + offsetMinutes, MINUTES_PER_DAY);
    if (!lastDay_ || lastDay_->day != day || lastDay_->offsetMinutes != offsetMinutes) {
        lastDay_ = frameOf(epochMs, offsetMinutes, day);
    }
    if (!lastDay_->usable) {
        return format(*dateTime_, epochMs, offsetMinutes);
    }
    return lastDay_->before + timeOnly(epochMs, offsetMinutes) + lastDay_->after;
}

std::string LocalTimeFormatter::formatLocalTime(std::string_view value) const {
    auto instant = parseDateValue(value);
    if (!instant) {
        return "";
    }
    DateFields f = dateFields(*instant, useUtc_);
    if (dateTime_) {
        std::lock_guard lock(mutex_);
        return dateTime(*instant, f.offsetMinutes);
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", f.year, f.month, f.day, f.hour,
                  f.minute);
    return buffer;
}

std::string LocalTimeFormatter::formatTimeOnly(std::string_view value) const {
    auto instant = parseDateValue(value);
    if (!instant) {
        return "";
    }
    DateFields f = dateFields(*instant, useUtc_);
    if (timeOnly_) {
        std::lock_guard lock(mutex_);
        return timeOnly(*instant, f.offsetMinutes);
    }
    int hour = f.hour % 12 == 0 ? 12 : f.hour % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour, f.minute, f.hour < 12 ? "AM" : "PM");
    return buffer;
}

}  // namespace sw::render
