#include "engine/render/ReusableDateFormat.h"

#include <unicode/fpositer.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cstring>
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
    bool timeOfDay = false;  // hour, minute or day period
    bool other = false;      // seconds and finer, zones, and letters not known here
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
            } else if (std::strchr("abBhHkKm", letter) != nullptr) {
                fields.timeOfDay = true;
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
    const PatternFields fields = fieldsOf(patternOf(*formatter));
    if (fields.date && fields.timeOfDay && !fields.other) {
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
    if (fields.other || pattern.isEmpty()) {
        reuse_ = Reuse::None;
    } else if (fields.date && fields.timeOfDay) {
        // The day's frame holds the time as the time's own pattern writes it, or not at all.
        const bool timeAsItsOwn = timeOfDay_ && timeOfDay_->reuse_ == Reuse::PerMinute &&
                                  pattern.indexOf(patternOf(*timeOfDay_->formatter_)) >= 0;
        reuse_ = timeAsItsOwn ? Reuse::DayAroundTime : Reuse::None;
    } else if (fields.date) {
        reuse_ = Reuse::PerDay;
    } else if (fields.timeOfDay) {
        reuse_ = Reuse::PerMinute;
    }
    if (reuse_ != Reuse::DayAroundTime) {
        timeOfDay_.reset();
    }
}

ReusableDateFormat::~ReusableDateFormat() = default;

void ReusableDateFormat::setTimeZone(const icu::TimeZone& zone) {
    formatter_->setTimeZone(zone);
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
    // The offset the formatter's calendar applies to this instant.
    std::int32_t rawOffset = 0;
    std::int32_t dstOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    formatter_->getTimeZone().getOffset(static_cast<UDate>(epochMs), false, rawOffset, dstOffset, status);
    if (U_FAILURE(status)) {
        return utf8Of(icuText(epochMs));
    }
    return formatAt(epochMs, rawOffset + dstOffset);
}

std::string ReusableDateFormat::formatAt(std::int64_t epochMs, std::int32_t offsetMs) {
    const std::int64_t localMs = epochMs + offsetMs;
    const std::int64_t day = floorDivide(localMs, MS_PER_DAY);
    switch (reuse_) {
        case Reuse::None:
            break;
        case Reuse::PerMinute: {
            const std::int64_t minuteOfDay = floorDivide(localMs, MS_PER_MINUTE) - day * MINUTES_PER_DAY;
            return remembered(texts_, keyOf(minuteOfDay, offsetMs), MAX_CACHED_MINUTES, epochMs);
        }
        case Reuse::PerDay:
            return remembered(texts_, keyOf(day, offsetMs), MAX_CACHED_DAYS, epochMs);
        case Reuse::DayAroundTime: {
            const std::int64_t key = keyOf(day, offsetMs);
            auto found = frames_.find(key);
            if (found == frames_.end()) {
                if (frames_.size() >= MAX_CACHED_DAYS) {
                    frames_.clear();
                }
                found = frames_.emplace(key, frameOf(epochMs, offsetMs)).first;
            }
            const DayFrame& frame = found->second;
            if (!frame.usable) {
                break;
            }
            const std::string time = timeOfDay_->formatAt(epochMs, offsetMs);
            std::string text;
            text.reserve(frame.before.size() + time.size() + frame.after.size());
            text.append(frame.before).append(time).append(frame.after);
            return text;
        }
    }
    return utf8Of(icuText(epochMs));
}

const std::string& ReusableDateFormat::remembered(std::unordered_map<std::int64_t, std::string>& texts,
                                                  std::int64_t key, std::size_t limit, std::int64_t epochMs) {
    if (auto found = texts.find(key); found != texts.end()) {
        return found->second;
    }
    if (texts.size() >= limit) {
        texts.clear();
    }
    return texts.emplace(key, utf8Of(icuText(epochMs))).first->second;
}

ReusableDateFormat::DayFrame ReusableDateFormat::frameOf(std::int64_t epochMs, std::int32_t offsetMs) {
    DayFrame frame;
    icu::FieldPositionIterator fields;
    const icu::UnicodeString text = icuText(epochMs, &fields);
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
    if (utf8Of(text.tempSubString(start, end - start)) != timeOfDay_->formatAt(epochMs, offsetMs)) {
        return frame;
    }
    frame.before = utf8Of(text.tempSubString(0, start));
    frame.after = utf8Of(text.tempSubString(end));
    frame.usable = true;
    return frame;
}

}  // namespace sw::render
