#include "engine/render/markdown/TimestampFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "engine/render/DefaultLocale.h"

namespace sw::render {

namespace {

struct Styles {
    icu::DateFormat::EStyle date;
    icu::DateFormat::EStyle time;
};

Styles stylesOf(char letter) {
    using F = icu::DateFormat;
    switch (letter) {
        case 't':
            return {F::kNone, F::kShort};
        case 'T':
            return {F::kNone, F::kMedium};
        case 'd':
            return {F::kShort, F::kNone};
        case 'D':
            return {F::kLong, F::kNone};
        case 'F':
            return {F::kLong, F::kMedium};
        default:
            return {F::kShort, F::kShort};
    }
}

std::unique_ptr<icu::DateFormat> buildFormatter(const std::string& tag, char letter,
                                                const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus()) {
        return nullptr;
    }
    Styles styles = stylesOf(letter);
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(styles.date, styles.time, locale));
    if (!formatter) {
        return nullptr;
    }
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    return formatter;
}

// Building an ICU formatter costs far more than using one, and a document formats many
// timestamps with the same few settings. Formatters are not thread-safe, hence one cache per thread.
icu::DateFormat* formatterFor(const std::string& tag, char letter, const std::string& zone) {
    using Key = std::tuple<std::string, char, std::string>;
    thread_local std::map<Key, std::unique_ptr<icu::DateFormat>> cache;
    Key key{tag, letter, zone};
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (cache.size() >= 64) {
            cache.clear();
        }
        found = cache.emplace(std::move(key), buildFormatter(tag, letter, zone)).first;
    }
    return found->second.get();
}

}  // namespace

std::string hostZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    zone->getID(id);
    std::string utf8;
    id.toUTF8String(utf8);
    return utf8;
}

std::string isoUtc(std::int64_t instantMs) {
    std::int64_t days = instantMs / 86'400'000;
    std::int64_t msOfDay = instantMs % 86'400'000;
    if (msOfDay < 0) {
        msOfDay += 86'400'000;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    std::int64_t z = days + 719'468;
    std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    std::int64_t dayOfEra = z - era * 146'097;
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t mp = (5 * dayOfYear + 2) / 153;
    std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    char yearText[16];
    if (year >= 0 && year <= 9999) {
        std::snprintf(yearText, sizeof yearText, "%04lld", static_cast<long long>(year));
    } else {
        std::snprintf(yearText, sizeof yearText, "%c%06lld", year < 0 ? '-' : '+',
                      static_cast<long long>(year < 0 ? -year : year));
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", yearText,
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(msOfDay / 3'600'000), static_cast<long long>(msOfDay / 60'000 % 60),
                  static_cast<long long>(msOfDay / 1000 % 60), static_cast<long long>(msOfDay % 1000));
    return text;
}

std::string formatTimestampDate(std::int64_t instantMs, std::string_view format, std::string_view locale,
                                bool utcNormalization) {
    if (instantMs > MAX_DATE_MS || instantMs < -MAX_DATE_MS) {
        return "";
    }
    std::string tag(locale.empty() ? DEFAULT_LOCALE : locale);
    char letter = format.size() == 1 ? format.front() : 'g';
    icu::DateFormat* formatter =
        formatterFor(tag, letter, utcNormalization ? std::string("UTC") : hostZone());
    if (formatter == nullptr) {
        return isoUtc(instantMs);
    }
    icu::UnicodeString shown;
    formatter->format(static_cast<UDate>(instantMs), shown);
    std::string utf8;
    shown.toUTF8String(utf8);
    return utf8;
}

}  // namespace sw::render
