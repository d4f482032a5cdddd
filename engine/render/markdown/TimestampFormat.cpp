/*
 * Formats millisecond instants as localized date text with ICU. formatTimestampDate maps the style
 * letter to a pair of ICU date and time styles. It then looks in a per-thread cache keyed by
 * locale tag and zone, where each style's formatter is built on first use. When no formatter is
 * available, as when the tag names no locale, it returns an ISO-8601 UTC string instead. The zone
 * is UTC under utcNormalization and the host zone otherwise.
 */
#include "engine/render/markdown/TimestampFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/DefaultLocale.h"
#include "engine/render/ReusableDateFormat.h"

namespace sw::render {

namespace {

// The styles by letter; anything not listed reads as f.
constexpr std::string_view STYLE_LETTERS = "tTdDF";
// SHORT_DATE_TIME is both the number of lettered styles and the index of the f/default style, so
// STYLES has one more entry than STYLE_LETTERS.
constexpr std::size_t SHORT_DATE_TIME = STYLE_LETTERS.size();

std::size_t styleIndex(std::string_view format) {
    // find gives npos for an unlisted letter and min clamps it to SHORT_DATE_TIME; "D" gives 3,
    // while "R", "" or "tt" give 5.
    return format.size() == 1 ? std::min(STYLE_LETTERS.find(format.front()), SHORT_DATE_TIME)
                              : SHORT_DATE_TIME;
}

struct Styles {
    icu::DateFormat::EStyle date;
    icu::DateFormat::EStyle time;
};

using Icu = icu::DateFormat;
// Entries follow the order of STYLE_LETTERS, since styleIndex indexes this table by a letter's
// position there.
constexpr Styles STYLES[SHORT_DATE_TIME + 1] = {
    {Icu::kNone, Icu::kShort},   // t
    {Icu::kNone, Icu::kMedium},  // T
    {Icu::kShort, Icu::kNone},   // d
    {Icu::kLong, Icu::kNone},    // D
    {Icu::kLong, Icu::kMedium},  // F
    {Icu::kShort, Icu::kShort},  // f and the rest
};

// The styles of one locale in one zone, each built when first asked for.
struct LocaleZoneFormats {
    LocaleZoneFormats(std::string_view tagText, std::string_view zoneId) : tag(tagText), zone(zoneId) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale parsed = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), tag.size()), status);
        // A tag that ICU rejects or reports as bogus leaves locale empty, so style returns null
        // for every index and the caller falls back to ISO text.
        if (U_SUCCESS(status) && !parsed.isBogus()) {
            locale = parsed;
        }
        timeZone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    }

    ReusableDateFormat* style(std::size_t index) {
        if (!locale) {
            return nullptr;
        }
        // built records that creation was tried, so a null result from create is not rebuilt on
        // every call.
        if (!built[index]) {
            built[index] = true;
            formats[index] =
                ReusableDateFormat::create(*locale, STYLES[index].date, STYLES[index].time, *timeZone);
        }
        return formats[index].get();
    }

    std::string tag;
    std::string zone;
    std::optional<icu::Locale> locale;  // none when the tag names no locale
    std::unique_ptr<icu::TimeZone> timeZone;
    std::array<std::unique_ptr<ReusableDateFormat>, SHORT_DATE_TIME + 1> formats;
    std::array<bool, SHORT_DATE_TIME + 1> built{};
};

// Building an ICU formatter costs far more than using one, and a document formats many
// timestamps with the same few settings. Formatters are not thread-safe, hence one cache per thread.
ReusableDateFormat* formatFor(std::string_view tag, std::size_t style, std::string_view zone) {
    // Lookup is a linear search. A seventeenth distinct tag and zone pair clears the whole cache,
    // so a returned pointer is good only until a later call on the same thread.
    thread_local std::vector<std::unique_ptr<LocaleZoneFormats>> cache;
    auto found = std::find_if(cache.begin(), cache.end(), [&](const auto& formats) {
        return formats->tag == tag && formats->zone == zone;
    });
    if (found == cache.end()) {
        if (cache.size() >= 16) {
            cache.clear();
        }
        cache.push_back(std::make_unique<LocaleZoneFormats>(tag, zone));
        found = cache.end() - 1;
    }
    return (*found)->style(style);
}

std::string detectHostZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    // detectHostTimeZone hands back an owned zone, and only its ID, converted to UTF-8, is kept.
    zone->getID(id);
    std::string utf8;
    id.toUTF8String(utf8);
    return utf8;
}

// ICU finds the computer's zone from TZ, or without it from the system's settings, which do not
// change while the program runs: the zone is detected again only when TZ has changed.
const std::string& currentHostZone() {
    struct Detected {
        std::optional<std::string> tz;
        std::string zone;
    };
    thread_local std::optional<Detected> detected;
    const char* tz = std::getenv("TZ");
    // Detection reruns on the first call, when TZ appears or disappears, or when its value differs
    // from the recorded one.
    if (!detected || detected->tz.has_value() != (tz != nullptr) || (tz != nullptr && *detected->tz != tz)) {
        detected = Detected{tz != nullptr ? std::optional<std::string>(tz) : std::nullopt, detectHostZone()};
    }
    return detected->zone;
}

}  // namespace

std::string hostZone() {
    return currentHostZone();
}

std::string isoUtc(std::int64_t instantMs) {
    std::int64_t days = instantMs / 86'400'000;
    std::int64_t msOfDay = instantMs % 86'400'000;
    // Division truncates toward zero, so a negative instant leaves a negative remainder and
    // borrows a day. For example, -1 ms gives days -1 and msOfDay 86,399,999, which is
    // 1969-12-31T23:59:59.999Z.
    if (msOfDay < 0) {
        msOfDay += 86'400'000;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    std::int64_t z = days + 719'468;
    // Days are grouped into 400-year eras of 146,097 days, using floor division for negatives.
    // Months count from March so that the leap day falls last in the year, which is why January
    // and February move to the next year below.
    std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    std::int64_t dayOfEra = z - era * 146'097;
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t mp = (5 * dayOfYear + 2) / 153;
    std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    char yearText[16];
    // Years outside 0 to 9999 take the expanded form with a sign and six digits, so year 10000
    // prints as "+010000".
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
    // Instants beyond plus or minus MAX_DATE_MS give empty text and never reach a formatter.
    if (instantMs > MAX_DATE_MS || instantMs < -MAX_DATE_MS) {
        return "";
    }
    ReusableDateFormat* formatter = formatFor(locale.empty() ? DEFAULT_LOCALE : locale, styleIndex(format),
                                              utcNormalization ? std::string_view("UTC") : currentHostZone());
    if (formatter == nullptr) {
        return isoUtc(instantMs);
    }
    return formatter->format(instantMs);
}

bool readsAsShortDateTime(std::string_view format) {
    // True for "f", for no letter and for any unlisted letter or longer string.
    return styleIndex(format) == SHORT_DATE_TIME;
}

}  // namespace sw::render
