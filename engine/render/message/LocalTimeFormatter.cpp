#include "engine/render/message/LocalTimeFormatter.h"

#include <unicode/locid.h>
#include <unicode/simpletz.h>

#include <cstdio>

#include "engine/render/message/DateValue.h"

namespace sw::render {
namespace {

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

}  // namespace

LocalTimeFormatter::LocalTimeFormatter(std::string_view locale, bool useUtc)
    : useUtc_(useUtc),
      dateTime_(makeFormatter(locale, icu::DateFormat::kShort)),
      timeOnly_(makeFormatter(locale, icu::DateFormat::kNone)) {}

LocalTimeFormatter::~LocalTimeFormatter() = default;

std::string LocalTimeFormatter::format(icu::DateFormat* formatter, std::int64_t epochMs) const {
    std::lock_guard lock(mutex_);
    // The zone is set per instant from the C library so that TZ, read at every call, decides it.
    int offsetMinutes = dateFields(epochMs, useUtc_).offsetMinutes;
    formatter->adoptTimeZone(new icu::SimpleTimeZone(offsetMinutes * 60 * 1000, useUtc_ ? "UTC" : "local"));
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(epochMs), text);
    std::string out;
    return text.toUTF8String(out);
}

std::string LocalTimeFormatter::formatLocalTime(std::string_view value) const {
    auto instant = parseDateValue(value);
    if (!instant) {
        return "";
    }
    if (dateTime_) {
        return format(dateTime_.get(), *instant);
    }
    DateFields f = dateFields(*instant, useUtc_);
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
    if (timeOnly_) {
        return format(timeOnly_.get(), *instant);
    }
    DateFields f = dateFields(*instant, useUtc_);
    int hour = f.hour % 12 == 0 ? 12 : f.hour % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour, f.minute, f.hour < 12 ? "AM" : "PM");
    return buffer;
}

}  // namespace sw::render
