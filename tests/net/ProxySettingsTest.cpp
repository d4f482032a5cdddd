/*
 * Checks how ProxySettings reads proxy variables through an injected lookup instead of the process
 * environment. It covers which variable wins for https and for http addresses, and that the
 * scheme's case in the address does not matter. It checks that an empty value counts as unset and
 * that ALL_PROXY serves both schemes but yields to a scheme's own variable. It also checks that
 * HTTP_PROXY names are ignored when REQUEST_METHOD is set, and which NO_PROXY spelling is kept.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/net/ProxySettings.h"

using sw::net::ProxySettings;

namespace {

// Absent names give nullopt, as an unset variable would. std::less<> lets find take the
// string_view directly.
ProxySettings fromVariables(const std::map<std::string, std::string, std::less<>>& variables) {
    return ProxySettings::fromEnvironment([&](std::string_view name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end())
            return std::nullopt;
        return it->second;
    });
}

TEST(ProxySettings, PicksTheProxyForEachSchemeFromTheEnvironment) {
    struct Case {
        const char* what;
        std::map<std::string, std::string, std::less<>> variables;
        std::string forHttps;
        std::string forHttp;
    };
    const std::vector<Case> cases = {
        {"nothing set", {}, "", ""},
        {"upper-case names",
         {{"HTTPS_PROXY", "http://s:1"}, {"HTTP_PROXY", "http://p:2"}},
         "http://s:1",
         "http://p:2"},
        {"lower-case names",
         {{"https_proxy", "http://s:1"}, {"http_proxy", "http://p:2"}},
         "http://s:1",
         "http://p:2"},
        {"upper case first",
         {{"HTTPS_PROXY", "http://upper:1"}, {"https_proxy", "http://lower:1"}},
         "http://upper:1",
         ""},
        {"an empty value counts as unset",
         {{"HTTPS_PROXY", ""}, {"https_proxy", "http://lower:1"}},
         "http://lower:1",
         ""},
        {"ALL_PROXY for both", {{"ALL_PROXY", "socks5://a:3"}}, "socks5://a:3", "socks5://a:3"},
        {"all_proxy for both", {{"all_proxy", "socks5://a:3"}}, "socks5://a:3", "socks5://a:3"},
        {"the scheme's own proxy first",
         {{"ALL_PROXY", "http://all:3"}, {"HTTP_PROXY", "http://p:2"}},
         "http://all:3",
         "http://p:2"},
        {"HTTP_PROXY ignored inside a CGI request",
         {{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", "http://evil:1"}, {"https_proxy", "http://s:1"}},
         "http://s:1",
         ""},
        {"http_proxy ignored inside a CGI request",
         {{"REQUEST_METHOD", "GET"}, {"http_proxy", "http://p:2"}},
         "",
         ""},
    };
    // Each case is tried with lower- and upper-case schemes in the address, and both must pick the
    // same proxy.
    for (const Case& c : cases) {
        const ProxySettings settings = fromVariables(c.variables);
        EXPECT_EQ(settings.proxyFor("https://discord.com/api"), c.forHttps) << c.what;
        EXPECT_EQ(settings.proxyFor("HTTPS://discord.com/api"), c.forHttps) << c.what;
        EXPECT_EQ(settings.proxyFor("http://discord.com/api"), c.forHttp) << c.what;
    }
}

TEST(ProxySettings, TakesTheExclusionsFromNoProxy) {
    // When both spellings are set, NO_PROXY is kept and no_proxy ignored; alone, no_proxy is used.
    EXPECT_EQ(fromVariables({{"NO_PROXY", "localhost,.internal"}, {"no_proxy", "other"}}).noProxy,
              "localhost,.internal");
    EXPECT_EQ(fromVariables({{"no_proxy", "127.0.0.1"}}).noProxy, "127.0.0.1");
}

}  // namespace
