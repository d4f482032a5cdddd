/*
 * Reads proxy addresses through a lookup function, so tests can supply their own variables while
 * fromProcessEnvironment uses getenv. proxyFor then chooses one proxy for each URL by its scheme.
 */
#include "engine/net/ProxySettings.h"

#include <cstdlib>
#include <initializer_list>

namespace sw::net {
namespace {

std::string firstSet(const EnvironmentLookup& lookup, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        // Names are tried in the order given, so HTTPS_PROXY wins over https_proxy when both are
        // set; an empty value falls through to the next name.
        if (auto value = lookup(name); value && !value->empty())
            return *value;
    }
    return {};
}

bool isHttpsScheme(std::string_view url) {
    constexpr std::string_view prefix = "https://";
    if (url.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

ProxySettings ProxySettings::fromEnvironment(const EnvironmentLookup& lookup) {
    ProxySettings settings;
    settings.https = firstSet(lookup, {"HTTPS_PROXY", "https_proxy"});
    // Only whether REQUEST_METHOD exists matters: even an empty value skips both HTTP proxy
    // variables.
    if (!lookup("REQUEST_METHOD"))
        settings.http = firstSet(lookup, {"HTTP_PROXY", "http_proxy"});
    settings.all = firstSet(lookup, {"ALL_PROXY", "all_proxy"});
    settings.noProxy = firstSet(lookup, {"NO_PROXY", "no_proxy"});
    return settings;
}

ProxySettings ProxySettings::fromProcessEnvironment() {
    return fromEnvironment([](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    });
}

std::string ProxySettings::proxyFor(std::string_view url) const {
    const std::string& own = isHttpsScheme(url) ? https : http;
    return own.empty() ? all : own;
}

}  // namespace sw::net
