/*
 * Formats date values for display with ICU date formats built once per locale, and falls back to
 * fixed printf layouts when the locale tag cannot be read. The constructor builds a date-and-time
 * format and a time-only format. Each call parses the value and asks dateFields for the offset of
 * that instant. Then, under the mutex, it moves both formats to that offset, but only when the
 * offset differs from the last one used.
 */
#include "engine/render/message/LocalTimeFormatter.h"

#include <unicode/locid.h>
#include <unicode/simpletz.h>

#include <cstdio>
#include <optional>

#include "engine/render/ReusableDateFormat.h"
#include "engine/render/message/DateValue.h"

namespace sw::render {
namespace {

std::optional<icu::Locale> localeOf(std::string_view tag) {
    // An empty tag means ICU's default locale. An unreadable or bogus tag gives nullopt, which
    // leaves both formats null and selects the printf fallbacks.
    if (tag.empty()) {
        return icu::Locale::getDefault();
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), tag.size()), status);
    if (U_FAILURE(status) || locale.isBogus()) {
        return std::nullopt;
    }
    return locale;
}

std::unique_ptr<ReusableDateFormat> makeFormat(const std::optional<icu::Locale>& locale,
                                               icu::DateFormat::EStyle dateStyle, bool useUtc) {
    if (!locale) {
        return nullptr;
    }
    // The formats start at offset 0, which matches the initial value of offsetMinutes_, so the
    // first call at offset 0 skips the reset.
    return ReusableDateFormat::create(*locale, dateStyle, icu::DateFormat::kShort,
                                      icu::SimpleTimeZone(0, useUtc ? "UTC" : "local"));
}

}  // namespace

LocalTimeFormatter::LocalTimeFormatter(std::string_view locale, bool useUtc) : useUtc_(useUtc) {
    const std::optional<icu::Locale> parsed = localeOf(locale);
    dateTime_ = makeFormat(parsed, icu::DateFormat::kShort, useUtc);
    timeOnly_ = makeFormat(parsed, icu::DateFormat::kNone, useUtc);
}

LocalTimeFormatter::~LocalTimeFormatter() = default;

void LocalTimeFormatter::showAtOffset(int offsetMinutes) const {
    if (offsetMinutes == offsetMinutes_) {
        return;
    }
    // ICU takes the raw offset in milliseconds, so 60 minutes becomes 3,600,000.
    const icu::SimpleTimeZone zone(offsetMinutes * 60 * 1000, useUtc_ ? "UTC" : "local");
    for (const auto& format : {dateTime_.get(), timeOnly_.get()}) {
        if (format != nullptr) {
            format->setTimeZone(zone);
        }
    }
    offsetMinutes_ = offsetMinutes;
}

std::string LocalTimeFormatter::formatLocalTime(std::string_view value) const {
    auto instant = parseDateValue(value);
    if (!instant) {
        return "";
    }
    DateFields f = dateFields(*instant, useUtc_);
    if (dateTime_) {
        std::lock_guard lock(mutex_);
        showAtOffset(f.offsetMinutes);
        return dateTime_->format(*instant);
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
        showAtOffset(f.offsetMinutes);
        return timeOnly_->format(*instant);
    }
    // The twelve-hour fallback shows hour 0 as "12:05 AM", hour 12 as "12:05 PM" and hour 15 as
    // "3:05 PM".
    int hour = f.hour % 12 == 0 ? 12 : f.hour % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour, f.minute, f.hour < 12 ? "AM" : "PM");
    return buffer;
}

}  // namespace sw::render
