#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::render {

// Reads a date value as the documents meet them: ISO 8601 ("2024-01-02T03:04:05.123000+00:00",
// "2024-01-02T03:04:05Z", a date alone is UTC, a date and time without offset is local time) and
// the picker's local form ("2024/01/02 03:04:05"). Answers milliseconds since 1970 in UTC.
std::optional<std::int64_t> parseDateValue(std::string_view text);

// Calendar fields of an instant in UTC or in the computer's time zone (TZ is honoured).
struct DateFields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    int offsetMinutes = 0;  // east of UTC
};
DateFields dateFields(std::int64_t epochMs, bool useUtc);

}  // namespace sw::render
