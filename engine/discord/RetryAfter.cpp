/*
 * Reads how long Discord asks a client to wait, from rate-limit header values and from a 429 body.
 * Header numbers are read leniently: the leading number is taken, and NaN is returned when there
 * is none. parseRetryAfter is stricter and accepts only plain seconds or an HTTP date, which it
 * turns into seconds counted from the given time.
 */
#include "engine/discord/RetryAfter.h"

#include <curl/curl.h>

#include <boost/json.hpp>
#include <charconv>
#include <limits>

#include "engine/discord/DiscordApiClient.h"
#include "engine/text/Ascii.h"

namespace sw::discord {

namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

template <typename Number>
double leadingNumber(std::string_view value) {
    value = text::trimAsciiSpace(value);
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
    }
    Number number = 0;
    // Text after the number is ignored: "3s" gives 3, and headerInteger reads "2.9" as 2.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    return error == std::errc{} ? static_cast<double>(number) : NOT_A_NUMBER;
}

// Digits with an optional fraction: "2", "2.5"; not ".5", "2.", "-1" or "1e3".
bool isPlainSeconds(std::string_view value) {
    const std::size_t point = value.find('.');
    if (point == std::string_view::npos) {
        return text::isAsciiDigits(value);
    }
    return text::isAsciiDigits(value.substr(0, point)) && text::isAsciiDigits(value.substr(point + 1));
}

}  // namespace

double headerInteger(std::string_view value) {
    return leadingNumber<long long>(value);
}

double headerDecimal(std::string_view value) {
    return leadingNumber<double>(value);
}

std::optional<double> bodyRetryAfter(const std::string& body) {
    boost::system::error_code error;
    const boost::json::value parsed = boost::json::parse(body, error);
    if (error || !parsed.is_object()) {
        return std::nullopt;
    }
    const boost::json::value* field = parsed.as_object().if_contains("retry_after");
    if (!field || !field->is_number()) {
        return std::nullopt;
    }
    // Both integer and fractional values, such as 1 or 0.5, come back as a double.
    return field->to_number<double>();
}

std::optional<double> DiscordApiClient::parseRetryAfter(std::string_view value, std::int64_t nowMs) {
    value = text::trimAsciiSpace(value);
    if (value.empty()) {
        return std::nullopt;
    }
    if (isPlainSeconds(value)) {
        return headerDecimal(value);
    }
    const std::string date(value);
    const time_t seconds = curl_getdate(date.c_str(), nullptr);
    // curl_getdate returns -1 for text it cannot read as a date.
    if (seconds == -1) {
        return std::nullopt;
    }
    // A date 3 s after nowMs gives 3.0; a date already past gives 0.
    const double remaining = (static_cast<double>(seconds) * 1000.0 - static_cast<double>(nowMs)) / 1000.0;
    return remaining > 0 ? remaining : 0.0;
}

}  // namespace sw::discord
