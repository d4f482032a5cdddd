#pragma once

#include <optional>
#include <regex>
#include <string>

#include "engine/discord/Endpoints.h"

namespace sw::discord {

// Endpoints on a test server on this computer, or nothing when the origin names any other host:
// a token is sent there, so a typo must not hand it to a stranger.
inline std::optional<Endpoints> loopbackEndpoints(const std::string& origin) {
    static const std::regex loopback(R"(^https?://(127\.0\.0\.1|\[::1\]|localhost)(:[0-9]{1,5})?/?$)",
                                     std::regex::icase);
    if (!std::regex_match(origin, loopback)) {
        return std::nullopt;
    }
    std::string trimmed = origin;
    if (trimmed.ends_with('/')) {
        trimmed.pop_back();
    }
    return Endpoints::forOrigin(trimmed);
}

}  // namespace sw::discord
