/*
 * Writes parsed date values as ISO 8601 text in UTC or local time. Both formatters share the
 * date-time and zone pieces and differ only in the fraction they append.
 */
#include "engine/render/message/IsoDateFormat.h"

#include <cstdio>
#include <cstdlib>

#include "engine/render/message/DateValue.h"

namespace sw::render {
namespace {

std::string dateAndTime(const DateFields& f) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second);
    return buffer;
}

std::string zone(const DateFields& f, bool useUtc) {
    if (useUtc) {
        return "Z";
    }
    char buffer[16];
    // The sign comes from the offset and the digits from its absolute value, so -330 minutes gives
    // "-05:30".
    int minutes = std::abs(f.offsetMinutes);
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", f.offsetMinutes < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return buffer;
}

}  // namespace

std::string formatIsoWithOffsetAndForceMs(std::string_view value, bool useUtc) {
    auto instant = parseDateValue(value);
    if (!instant) {
        return std::string(value);
    }
    DateFields f = dateFields(*instant, useUtc);
    std::string out = dateAndTime(f);
    if (f.millisecond != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", f.millisecond);
        std::string digits = fraction;
        // The millisecond value is nonzero here, so stripping stops before the dot: 120 gives
        // ".120" and then ".12", and 5 gives ".005".
        while (digits.back() == '0') {
            digits.pop_back();
        }
        out += digits;
    }
    return out + zone(f, useUtc);
}

std::string formatRoundTripDate(std::string_view value, bool useUtc) {
    auto instant = parseDateValue(value);
    if (!instant) {
        return std::string(value);
    }
    DateFields f = dateFields(*instant, useUtc);
    char fraction[16];
    // Three millisecond digits followed by four zeros give seven fraction digits: 123 gives
    // ".1230000", and 0 gives ".0000000".
    std::snprintf(fraction, sizeof fraction, ".%03d0000", f.millisecond);
    return dateAndTime(f) + fraction + zone(f, useUtc);
}

}  // namespace sw::render
