/*
 * Formats counts, percentages, hour offsets and file sizes as text. The locale-aware paths fetch
 * an ICU formatter for each style and locale tag through formatterFor. They fall back to fixed,
 * locale-free text when the tag cannot be used or formatting fails. Offsets and file sizes use no
 * locale at all. formatNumberN0 rounds and signs the value itself and asks groupNumberByLocale
 * only for the grouped digits of its magnitude.
 */
#include "engine/render/message/NumberFormat.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace sw::render {
namespace {

using icu::number::LocalizedNumberFormatter;

// An empty tag means the process's default ICU locale. Otherwise `ok` is false when the tag fails
// to parse or gives a bogus locale.
icu::Locale localeFor(std::string_view tag, bool& ok) {
    if (tag.empty()) {
        ok = true;
        return icu::Locale::getDefault();
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), tag.size()), status);
    ok = U_SUCCESS(status) && !locale.isBogus();
    return locale;
}

enum class Style { Integer, Percent };

// Formatters are immutable once built, so one per (style, locale) is shared by every thread.
// A null entry remembers a locale that could not be used.
const LocalizedNumberFormatter* formatterFor(Style style, std::string_view tag) {
    static std::mutex mutex;
    // Entries are never removed and map nodes do not move, so each returned pointer stays valid
    // for the rest of the program.
    static std::map<std::pair<Style, std::string>, std::unique_ptr<LocalizedNumberFormatter>> cache;
    std::lock_guard lock(mutex);
    auto key = std::make_pair(style, std::string(tag));
    if (auto found = cache.find(key); found != cache.end()) {
        return found->second.get();
    }
    std::unique_ptr<LocalizedNumberFormatter> formatter;
    bool ok = false;
    icu::Locale locale = localeFor(tag, ok);
    if (ok) {
        // Halves round away from zero, as documents written elsewhere do (ICU's default is half-even).
        auto settings = icu::number::NumberFormatter::with()
                            .precision(icu::number::Precision::integer())
                            .roundingMode(UNUM_ROUND_HALFUP);
        // Percent scales the value by 100 before rounding. For example, 0.125 becomes 12.5 and
        // then 13 under the half-up mode above.
        if (style == Style::Percent) {
            settings = settings.unit(icu::NoUnit::percent()).scale(icu::number::Scale::powerOfTen(2));
        }
        formatter = std::make_unique<LocalizedNumberFormatter>(settings.locale(locale));
    }
    return cache.emplace(key, std::move(formatter)).first->second.get();
}

// One `status` is passed through both formatting and string conversion, so `ok` is false if either
// step failed.
std::string format(const LocalizedNumberFormatter& formatter, double x, bool& ok) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out;
    formatter.formatDouble(x, status).toString(status).toUTF8String(out);
    ok = U_SUCCESS(status);
    return out;
}

// Locale-free fallback on the rounded magnitude. "1234567" has 7 digits, so a comma goes before
// each index i where 7 − i is a multiple of 3, giving "1,234,567".
std::string groupInThrees(double x) {
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", std::round(std::fabs(x)));
    std::string plain = digits;
    std::string out;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0) {
            out += ',';
        }
        out += plain[i];
    }
    return out;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that itself contains `from` is
    // not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// x written with exactly `digits` decimals, an exact half rounded away from zero.
std::string toFixed(double x, int digits) {
    // Negative zero counts as non-negative, so −0.0 is written without a minus sign.
    bool negative = std::signbit(x) && x != 0;
    // glibc prints the exact binary value, so the digits past `digits` decide the rounding exactly.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.60f", std::fabs(x));
    std::string exact = buffer;
    std::size_t point = exact.find('.');
    std::string kept = exact.substr(0, point) + exact.substr(point + 1, digits);
    // Only the first dropped digit decides the rounding. The exact expansion of 1.005 is 1.00499…,
    // so two digits give "1.00".
    bool roundUp = exact[point + 1 + digits] >= '5';
    if (roundUp) {
        // The carry runs through trailing nines. For example, 9.999 to two digits keeps "999",
        // rounds it up to "1000" and prints "10.00".
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[i] == '9'; --i) {
            kept[i] = '0';
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i];
        }
    }
    std::string out = kept.substr(0, kept.size() - digits);
    if (digits > 0) {
        out += '.' + kept.substr(kept.size() - digits);
    }
    return negative ? "-" + out : out;
}

}  // namespace

// std::nearbyint follows the current floating-point rounding mode, which rounds half to even only
// under the default mode.
double roundToEven(double x) {
    return std::nearbyint(x);
}

std::string groupNumberByLocale(double x, std::string_view locale) {
    if (const auto* formatter = formatterFor(Style::Integer, locale)) {
        bool ok = false;
        // Only the magnitude is formatted; formatNumberN0 adds the sign itself.
        std::string text = format(*formatter, std::fabs(x), ok);
        if (ok) {
            return text;
        }
    }
    return groupInThrees(x);
}

std::string formatNumberN0(double x, std::string_view locale) {
    // Infinities and NaN are written as "0".
    if (!std::isfinite(x)) {
        return "0";
    }
    double rounded = roundToEven(x);
    std::string grouped = groupNumberByLocale(rounded, locale);
    // The sign is tested after rounding. So −0.4 rounds to −0 and prints "0", while −2.5 rounds to
    // −2 and prints "-2".
    return rounded < 0 ? "-" + grouped : grouped;
}

std::string formatPercentP0(double share, std::string_view locale) {
    if (!std::isfinite(share)) {
        return "0%";
    }
    if (const auto* formatter = formatterFor(Style::Percent, locale)) {
        bool ok = false;
        std::string text = format(*formatter, share, ok);
        if (ok) {
            // Any no-break space in ICU's output becomes an ordinary space.
            replaceAll(text, "\u00A0", " ");
            return text;
        }
    }
    char buffer[400];
    // Locale-free fallback: the share times 100, rounded by roundToEven, followed by a percent
    // sign.
    std::snprintf(buffer, sizeof buffer, "%.0f%%", roundToEven(share * 100));
    return buffer;
}

std::string formatOffsetNumber(double hours) {
    // Halves round toward positive infinity. For example, 2.25 gives floor(23) / 10 = 2.3, and
    // −3.25 gives floor(−32) / 10 = −3.2.
    double rounded = std::floor(hours * 10 + 0.5) / 10;
    // The check comes after rounding, so it also catches an input large enough for hours * 10 to
    // overflow.
    if (!std::isfinite(rounded)) {
        return "0";
    }
    if (rounded == 0) {
        return "0";  // no "-0"
    }
    char buffer[64];
    // std::to_chars without a format writes the shortest text that reads back as the same double,
    // so 2.0 prints "2" and 5.5 prints "5.5".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return std::string(buffer, result.ptr);
}

std::string formatFileSize(double bytes) {
    if (!std::isfinite(bytes)) {
        bytes = 0;
    }
    static constexpr std::pair<double, const char*> UNITS[] = {
        {1024.0 * 1024 * 1024, "GB"}, {1024.0 * 1024, "MB"}, {1024.0, "KB"}};
    double value = bytes;
    const char* unit = "bytes";
    // Units are tried from largest to smallest, and the first whose quotient has a magnitude of at
    // least 1 wins. So 1536 gives 1.5 KB, while 1023 stays in bytes.
    for (const auto& [size, name] : UNITS) {
        if (std::fabs(bytes / size) >= 1) {
            value = bytes / size;
            unit = name;
            break;
        }
    }
    // Two decimals are written, then trailing zeros and a bare point are dropped. For example, 1.5
    // gives "1.50" then "1.5", and 0 gives "0.00" then "0".
    std::string number = toFixed(value, 2);
    while (number.back() == '0') {
        number.pop_back();
    }
    if (number.back() == '.') {
        number.pop_back();
    }
    return number + " " + unit;
}

}  // namespace sw::render
