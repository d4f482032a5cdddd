/*
 * Accepts a host equal to an allow-listed domain, or ending with a dot and that domain; a bare
 * textual suffix without the dot is refused.
 */
#include "app/RelayHosts.h"

namespace sw::app {

bool isRelayHost(std::string_view host) {
    for (std::string_view domain : RELAY_HOSTS) {
        if (host == domain)
            return true;
        if (host.size() > domain.size() && host.ends_with(domain) &&
            host[host.size() - domain.size() - 1] == '.')
            return true;
    }
    return false;
}

}  // namespace sw::app
