#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/text/Ascii.h"

namespace sw::discord {

// The origin of a test server on this computer without its trailing slash, or nothing when it
// names any other host: a token is sent there, so a typo must not hand it to a stranger. Accepts
// http(s)://(127.0.0.1|[::1]|localhost)[:port][/], the scheme and host in any case.
inline std::optional<std::string> loopbackOrigin(const std::string& origin) {
    std::string_view rest = origin;
    if (rest.ends_with('/')) {
        rest.remove_suffix(1);
    }
    const std::string lowered = text::lowerAscii(rest);
    std::string_view view = lowered;
    if (view.starts_with("https://")) {
        view.remove_prefix(8);
    } else if (view.starts_with("http://")) {
        view.remove_prefix(7);
    } else {
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 3> HOSTS = {"127.0.0.1", "[::1]", "localhost"};
    const auto host = std::find_if(HOSTS.begin(), HOSTS.end(),
                                   [&](std::string_view candidate) { return view.starts_with(candidate); });
    if (host == HOSTS.end()) {
        return std::nullopt;
    }
    view.remove_prefix(host->size());
    if (!view.empty()) {
        if (view.front() != ':') {
            return std::nullopt;
        }
        view.remove_prefix(1);
        if (view.empty() || view.size() > 5 || !text::isAsciiDigits(view)) {
            return std::nullopt;
        }
    }
    return std::string(rest);
}

// Endpoints on a test server on this computer (see loopbackOrigin), or nothing.
inline std::optional<Endpoints> loopbackEndpoints(const std::string& origin) {
    const std::optional<std::string> checked = loopbackOrigin(origin);
    if (!checked) {
        return std::nullopt;
    }
    return Endpoints::forOrigin(*checked);
}

}  // namespace sw::discord
