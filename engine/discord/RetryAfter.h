#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sw::discord {

// Reading the numbers of Discord's rate-limit answers. DiscordApiClient::parseRetryAfter, the
// reading of a retry-after header, lives beside these in RetryAfter.cpp.

// The leading integer of a header value ("3", " 0", "2 requests"); NaN when it has none.
double headerInteger(std::string_view value);

// The leading decimal number of a header value ("0.4", "1.5s"); NaN when it has none.
double headerDecimal(std::string_view value);

// The `retry_after` number of a 429's JSON body, when the body has one.
std::optional<double> bodyRetryAfter(const std::string& body);

}  // namespace sw::discord
