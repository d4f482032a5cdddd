#include "engine/render/ReusableDateFormat.h"

#include <unicode/basictz.h>
#include <unicode/fpositer.h>
#include <unicode/smpdtfmt.h>
#include <unicode/tztrans.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace sw::render {
namespace {

constexpr std::int64_t MS_PER_MINUTE = 60'000;
constexpr std::int64_t MINUTES_PER_DAY = 24 * 60;
constexpr std::int64_t MS_PER_DAY = MINUTES_PER_DAY * MS_PER_MINUTE;
// Minutes of the day for a few offsets at most (UTC, or local time on both sides of a change).
constexpr std::size_t MAX_CACHED_MINUTES = 4 * MINUTES_PER_DAY;
// Days as a long channel's timestamps may name them; a few hundred short texts.
constexpr std::size_t MAX_CACHED_DAYS = 512;

std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// One key for a day or minute and the zone's offset then. ICU keeps offsets within a day.
std::int64_t keyOf(std::int64_t unit, std::int32_t offsetMs) {
    return unit * (2 * MS_PER_DAY + 1) + (offsetMs + MS_PER_DAY);
}

// What a pattern shows, told by its unquoted letters.
struct PatternFields {
    bool date = false;       // era, year, quarter, month, week, day or weekday
    bool time = false;       // hour or minute, or AM and PM
    bool dayPeriod = false;  // noon, midnight or the like, which reads by the second when seconds show
    bool seconds = false;
    bool other = false;  // fractions of a second, zones, and letters not known here
};

PatternFields fieldsOf(const icu::UnicodeString& pattern) {
    PatternFields fields;
    bool quoted = false;
    for (std::int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            const char letter = static_cast<char>(c);
            if (std::strchr("GyYuUrQqMLlwWdDFgEec", letter) != nullptr) {
                fields.date = true;
            } else if (std::strchr("ahHkKm", letter) != nullptr) {
                fields.time = true;
            } else if (letter == 'b' || letter == 'B') {
                fields.dayPeriod = true;
            } else if (letter == 's') {
                fields.seconds = true;
            } else {
                fields.other = true;
            }
        }
    }
    return fields;
}

icu::UnicodeString patternOf(const icu::DateFormat& formatter) {
    icu::UnicodeString pattern;
    if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(&formatter)) {
        simple->toPattern(pattern);
    }
    return pattern;
}

bool isTimeOfDayField(std::int32_t field) {
    switch (field) {
        case UDAT_HOUR_OF_DAY1_FIELD:
        case UDAT_HOUR_OF_DAY0_FIELD:
        case UDAT_HOUR1_FIELD:
        case UDAT_HOUR0_FIELD:
        case UDAT_MINUTE_FIELD:
        case UDAT_SECOND_FIELD:
        case UDAT_AM_PM_FIELD:
        case UDAT_AM_PM_MIDNIGHT_NOON_FIELD:
        case UDAT_FLEXIBLE_DAY_PERIOD_FIELD:
            return true;
        default:
            return false;
    }
}

bool isSecondField(std::int32_t field) {
    return field == UDAT_SECOND_FIELD;
}

// Where a formatted text's fields of one kind lie: one span, UTF-16 units from `first` to `last`,
// with no other field within. None when they are absent or mixed with others.
struct Span {
    std::int32_t first = -1;
    std::int32_t last = -1;
};

std::optional<Span> spanOf(icu::FieldPositionIterator& fields, bool (*inside)(std::int32_t)) {
    Span span;
    std::vector<Span> others;
    icu::FieldPosition position;
    while (fields.next(position)) {
        if (inside(position.getField())) {
            span.first =
                span.first < 0 ? position.getBeginIndex() : std::min(span.first, position.getBeginIndex());
            span.last = std::max(span.last, position.getEndIndex());
        } else {
            others.push_back({position.getBeginIndex(), position.getEndIndex()});
        }
    }
    if (span.first < 0 || std::any_of(others.begin(), others.end(), [&](const Span& other) {
            return other.first < span.last && other.last > span.first;
        })) {
        return std::nullopt;
    }
    return span;
}

std::string utf8Of(const icu::UnicodeString& text) {
    std::string out;
    return text.toUTF8String(out);
}

std::string joined(const std::string& before, const std::string& middle, const std::string& after) {
    std::string text;
    text.reserve(before.size() + middle.size() + after.size());
    text.append(before).append(middle).append(after);
    return text;
}

}  // namespace

std::unique_ptr<ReusableDateFormat> ReusableDateFormat::create(const icu::Locale& locale,
                                                               icu::DateFormat::EStyle dateStyle,
                                                               icu::DateFormat::EStyle timeStyle,
                                                               const icu::TimeZone& zone) {
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale));
    if (!formatter) {
        return nullptr;
    }
    formatter->setTimeZone(zone);
    std::unique_ptr<ReusableDateFormat> timeOfDay;
    if (dateStyle != icu::DateFormat::kNone && timeStyle != icu::DateFormat::kNone) {
        timeOfDay = create(locale, icu::DateFormat::kNone, timeStyle, zone);
    }
    return std::unique_ptr<ReusableDateFormat>(
        new ReusableDateFormat(std::move(formatter), std::move(timeOfDay)));
}

ReusableDateFormat::ReusableDateFormat(std::unique_ptr<icu::DateFormat> formatter,
                                       std::unique_ptr<ReusableDateFormat> timeOfDay)
    : formatter_(std::move(formatter)), timeOfDay_(std::move(timeOfDay)) {
    const icu::UnicodeString pattern = patternOf(*formatter_);
    const PatternFields fields = fieldsOf(pattern);
    const bool showsTime = fields.time || fields.dayPeriod || fields.seconds;
    if (fields.other || pattern.isEmpty()) {
        reuse_ = Reuse::None;
    } else if (fields.date && showsTime) {
        // The day's frame holds the time as the time's own pattern writes it, or not at all.
        const bool timeAsItsOwn = timeOfDay_ && timeOfDay_->reuse_ != Reuse::None &&
                                  pattern.indexOf(patternOf(*timeOfDay_->formatter_)) >= 0;
        reuse_ = timeAsItsOwn ? Reuse::DayAroundTime : Reuse::None;
    } else if (fields.date) {
        reuse_ = Reuse::PerDay;
    } else if (fields.seconds) {
        reuse_ = fields.dayPeriod ? Reuse::None : Reuse::MinuteAroundSecond;
    } else if (showsTime) {
        reuse_ = Reuse::PerMinute;
    }
    if (reuse_ != Reuse::DayAroundTime) {
        timeOfDay_.reset();
    }
}

ReusableDateFormat::~ReusableDateFormat() = default;

void ReusableDateFormat::setTimeZone(const icu::TimeZone& zone) {
    formatter_->setTimeZone(zone);
    offsetSpan_ = {};
    if (timeOfDay_) {
        timeOfDay_->setTimeZone(zone);
    }
}

icu::UnicodeString ReusableDateFormat::icuText(std::int64_t epochMs, icu::FieldPositionIterator* fields) {
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    formatter_->format(static_cast<UDate>(epochMs), text, fields, status);
    return text;
}

std::string ReusableDateFormat::format(std::int64_t epochMs) {
    if (reuse_ == Reuse::None) {
        return utf8Of(icuText(epochMs));
    }
    if (epochMs < offsetSpan_.from || epochMs >= offsetSpan_.until) {
        std::optional<OffsetSpan> span = offsetSpanAt(epochMs);
        if (!span) {
            return utf8Of(icuText(epochMs));
        }
        offsetSpan_ = *span;
    }
    return formatAt(epochMs, offsetSpan_.offsetMs);
}

// The offset the formatter's calendar applies to the instant, and the instants between the zone's
// transitions around it that share it: finding the offset costs more than reusing a text.
std::optional<ReusableDateFormat::OffsetSpan> ReusableDateFormat::offsetSpanAt(std::int64_t epochMs) const {
    const icu::TimeZone& zone = formatter_->getTimeZone();
    std::int32_t rawOffset = 0;
    std::int32_t dstOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(static_cast<UDate>(epochMs), false, rawOffset, dstOffset, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    OffsetSpan span{.from = epochMs, .until = epochMs + 1, .offsetMs = rawOffset + dstOffset};
    if (const auto* rules = dynamic_cast<const icu::BasicTimeZone*>(&zone)) {
        icu::TimeZoneTransition transition;
        span.from = rules->getPreviousTransition(static_cast<UDate>(epochMs), true, transition)
                        ? static_cast<std::int64_t>(transition.getTime())
                        : std::numeric_limits<std::int64_t>::min();
        span.until = rules->getNextTransition(static_cast<UDate>(epochMs), false, transition)
                         ? static_cast<std::int64_t>(transition.getTime())
                         : std::numeric_limits<std::int64_t>::max();
    }
    return span;
}

std::string ReusableDateFormat::formatAt(std::int64_t epochMs, std::int32_t offsetMs) {
    const std::int64_t localMs = epochMs + offsetMs;
    const std::int64_t day = floorDivide(localMs, MS_PER_DAY);
    const std::int64_t minuteOfDay = floorDivide(localMs, MS_PER_MINUTE) - day * MINUTES_PER_DAY;
    switch (reuse_) {
        case Reuse::None:
            break;
        case Reuse::PerMinute:
            return remembered(keyOf(minuteOfDay, offsetMs), MAX_CACHED_MINUTES, epochMs);
        case Reuse::PerDay:
            return remembered(keyOf(day, offsetMs), MAX_CACHED_DAYS, epochMs);
        case Reuse::MinuteAroundSecond:
            return aroundSecond(
                epochMs, keyOf(minuteOfDay, offsetMs),
                static_cast<int>(floorDivide(localMs, 1000) - floorDivide(localMs, MS_PER_MINUTE) * 60));
        case Reuse::DayAroundTime:
            return aroundTime(epochMs, offsetMs, keyOf(day, offsetMs));
    }
    return utf8Of(icuText(epochMs));
}

const std::string& ReusableDateFormat::remembered(std::int64_t key, std::size_t limit, std::int64_t epochMs) {
    if (auto found = texts_.find(key); found != texts_.end()) {
        return found->second;
    }
    if (texts_.size() >= limit) {
        texts_.clear();
    }
    return texts_.emplace(key, utf8Of(icuText(epochMs))).first->second;
}

std::pair<ReusableDateFormat::Frame*, bool> ReusableDateFormat::keptFrame(std::int64_t key,
                                                                          std::size_t limit) {
    if (auto found = frames_.find(key); found != frames_.end()) {
        return {&found->second, true};
    }
    if (frames_.size() >= limit) {
        frames_.clear();
    }
    return {&frames_[key], false};
}

// The seconds read alike in every minute and the rest alike within one: a text is the minute's
// frame around the second's text, each learnt from the first text ICU writes with them.
std::string ReusableDateFormat::aroundSecond(std::int64_t epochMs, std::int64_t key, int second) {
    auto [frame, known] = keptFrame(key, MAX_CACHED_MINUTES);
    if (known && (!frame->usable || !seconds_[second].empty())) {
        return frame->usable ? joined(frame->before, seconds_[second], frame->after)
                             : utf8Of(icuText(epochMs));
    }
    icu::FieldPositionIterator fields;
    const icu::UnicodeString text = icuText(epochMs, &fields);
    const std::optional<Span> span = spanOf(fields, isSecondField);
    if (!span) {
        return utf8Of(text);  // an unusable frame, kept so that the minute is not looked at again
    }
    // Field positions count UTF-16 units; the text is cut there and the parts kept as UTF-8.
    seconds_[second] = utf8Of(text.tempSubString(span->first, span->last - span->first));
    if (!known) {
        frame->before = utf8Of(text.tempSubString(0, span->first));
        frame->after = utf8Of(text.tempSubString(span->last));
        frame->usable = true;
    }
    return utf8Of(text);
}

std::string ReusableDateFormat::aroundTime(std::int64_t epochMs, std::int32_t offsetMs, std::int64_t key) {
    auto [frame, known] = keptFrame(key, MAX_CACHED_DAYS);
    if (known) {
        return frame->usable ? joined(frame->before, timeOfDay_->formatAt(epochMs, offsetMs), frame->after)
                             : utf8Of(icuText(epochMs));
    }
    icu::FieldPositionIterator fields;
    const icu::UnicodeString text = icuText(epochMs, &fields);
    const std::optional<Span> span = spanOf(fields, isTimeOfDayField);
    if (span && utf8Of(text.tempSubString(span->first, span->last - span->first)) ==
                    timeOfDay_->formatAt(epochMs, offsetMs)) {
        frame->before = utf8Of(text.tempSubString(0, span->first));
        frame->after = utf8Of(text.tempSubString(span->last));
        frame->usable = true;
    }
    return utf8Of(text);
}

}  // namespace sw::render
