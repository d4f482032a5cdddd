#pragma once

#include <array>
#include <string_view>

namespace sw::app {

// The Discord domains whose traffic the page hands to the host, in the page's order: the main
// domain (REST API), the application domain (CDN), its network domain (media proxy) and the
// invite short links. The same four are the relay's allow-list.
inline constexpr std::array<std::string_view, 4> RELAY_HOSTS = {"discord.com", "discordapp.com",
                                                                "discordapp.net", "discord.gg"};

// True when the host (already in lower case) is one of the domains or a sub-domain of one.
bool isRelayHost(std::string_view host);

}  // namespace sw::app
