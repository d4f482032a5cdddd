#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sw::render {

// Largest instant, in ms either side of the Unix epoch, that counts as a date.
inline constexpr std::int64_t MAX_DATE_MS = 8'640'000'000'000'000;

// A Discord timestamp in the locale's CLDR styles: t short time, T medium time, d short date,
// D long date, f short date and time, F long date and medium time, anything else as f. In UTC
// when `utcNormalization` is set, else in the computer's time zone. An instant beyond the date
// range gives "", and a locale no formatter can be built for gives ISO 8601 UTC.
std::string formatTimestampDate(std::int64_t instantMs, std::string_view format, std::string_view locale,
                                bool utcNormalization);

// True when `format` reads as style f does (f itself, r, R and any style not listed above).
bool readsAsShortDateTime(std::string_view format);

// The computer's time zone id as it is now, e.g. "Europe/Paris" (it follows TZ changes while the
// program runs).
std::string hostZone();

// ISO 8601 in UTC with milliseconds, e.g. "2024-01-02T15:04:05.000Z"; years beyond 0-9999 are
// written with a sign and six digits.
std::string isoUtc(std::int64_t instantMs);

}  // namespace sw::render
