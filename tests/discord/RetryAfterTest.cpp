/*
 * Checks parseRetryAfter, which reads a Retry-After value as seconds or as an HTTP date measured
 * from a given now in milliseconds.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/discord/DiscordApiClient.h"

using sw::discord::DiscordApiClient;

TEST(ParseRetryAfter, ReadsSecondsOrAnHttpDate) {
    // 2015-10-21T07:28:00Z
    constexpr std::int64_t NOW = 1445412480000;
    struct Case {
        const char* value;
        std::optional<double> expected;
    } cases[] = {
        {"2.5", 2.5},
        {"120", 120},
        {" 7 ", 7},
        {"0", 0},
        {"Wed, 21 Oct 2015 07:28:30 GMT", 30},
        {"Wednesday, 21-Oct-15 07:28:10 GMT", 10},
        {"Wed Oct 21 07:28:05 2015", 5},
        {"Wed, 21 Oct 2015 07:27:00 GMT", 0},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"soon", std::nullopt},
        {"2.5.1x", std::nullopt},
    };
    // Dates before now give 0 rather than a negative value; blank or unreadable values give
    // nullopt.
    for (const auto& c : cases) {
        EXPECT_EQ(DiscordApiClient::parseRetryAfter(c.value, NOW), c.expected) << '"' << c.value << '"';
    }
}
