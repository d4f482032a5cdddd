#pragma once

#include <string>
#include <string_view>

namespace sw::render {

// Rounds half to even (2.5 → 2, 3.5 → 4, −2.5 → −2); other fractions to the nearest integer.
double roundToEven(double x);

// |x| with the locale's digit grouping and no fraction digits ("" = the computer's locale).
// Falls back to groups of three joined by "," when no formatter can be built for the locale.
std::string groupNumberByLocale(double x, std::string_view locale);

// An integer count for documents: 1234567 → "1,234,567" (en-US), "1.234.567" (de-DE).
std::string formatNumberN0(double x, std::string_view locale);

// A share 0..1 as a whole percentage, halves rounded away from zero: 0.125 → "13%" (en-US),
// "13 %" (de-DE, with an ordinary space).
std::string formatPercentP0(double share, std::string_view locale);

// Hours rounded to one decimal in the shortest form: 2, 5.5, -3.5.
std::string formatOffsetNumber(double hours);

// "0 bytes", "1023 bytes", "1.5 KB", "117.74 MB", "5 GB".
std::string formatFileSize(double bytes);

}  // namespace sw::render
