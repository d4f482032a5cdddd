#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sw::net {

// Looks up one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The proxies the client uses. They come from the environment only, and we pick them ourselves
// rather than letting libcurl read the variables: libcurl ignores HTTP_PROXY in upper case and
// would consult other sources too.
struct ProxySettings {
    std::string http;     // for http URLs
    std::string https;    // for https URLs
    std::string all;      // for both, when the scheme has none of its own
    std::string noProxy;  // hosts reached directly, in libcurl's NO_PROXY syntax

    // HTTPS_PROXY or https_proxy, HTTP_PROXY or http_proxy (neither inside a CGI request, where
    // REQUEST_METHOD is set and a client could have put a Proxy header into HTTP_PROXY),
    // ALL_PROXY or all_proxy, NO_PROXY or no_proxy. Empty values count as unset.
    static ProxySettings fromEnvironment(const EnvironmentLookup& lookup);
    static ProxySettings fromProcessEnvironment();

    // The proxy for a URL by its scheme, or "" for a direct connection.
    std::string proxyFor(std::string_view url) const;
};

}  // namespace sw::net
