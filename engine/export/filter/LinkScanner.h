#pragma once

#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/export/filter/Regex.h"

namespace sw::exporter {

// Links in message text, and the ones among them that invite to a server. Invite hosts come
// from the endpoints so that a test world on loopback has invites of its own.
class LinkScanner {
  public:
    explicit LinkScanner(const discord::Endpoints& endpoints);

    // "http://" or "https://" (lower case) followed by at least one character that is not white
    // space, "<", ">", "(" or ")".
    bool hasLink(std::string_view content) const;

    // A link that holds the invite host + "/" + code, or a web host + "/invite/" + code; the code
    // is letters, digits and "-". Hosts compare without regard to case.
    bool hasInvite(std::string_view content) const;

  private:
    Regex link_;
    Regex invite_;
};

}  // namespace sw::exporter
