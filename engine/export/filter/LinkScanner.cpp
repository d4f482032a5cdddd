/*
 * Builds the two patterns LinkScanner uses: one for any http or https link, and one for invites
 * whose hosts come from the endpoints plus the former web host. hasInvite steps through the
 * content link by link and tests the invite pattern only inside each link, so an invite host in
 * plain text outside a link does not count.
 */
#include "engine/export/filter/LinkScanner.h"

#include <string>
#include <vector>

#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

// Discord's web client is also reachable under its former name; invite links written years
// ago still use it and still work.
constexpr std::string_view FORMER_WEB_HOST = "discordapp.com";

// "host[:port]" of an endpoint address such as "https://discord.gg".
std::string_view hostOf(std::string_view url) {
    if (std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
    }
    return url.substr(0, url.find('/'));
}

std::string linkPattern() {
    return "https?://[^" + std::string(text::JS_WHITESPACE_CLASS) + "<>()]+";
}

std::string invitePattern(const discord::Endpoints& endpoints) {
    std::vector<std::string_view> webHosts{hostOf(endpoints.web)};
    // Keeps the former host from being listed twice when the endpoints already use it.
    if (webHosts.front() != FORMER_WEB_HOST) {
        webHosts.push_back(FORMER_WEB_HOST);
    }
    std::string web;
    for (std::string_view host : webHosts) {
        web += (web.empty() ? "" : "|") + Regex::literal(host);
    }
    // Only the hosts are caseless; "/invite/" and the code are case-sensitive, and one code
    // character is enough because the pattern is searched for, not anchored.
    return "(?:(?i:" + Regex::literal(hostOf(endpoints.invite)) + ")/|(?i:" + web + ")/invite/)[A-Za-z0-9-]";
}

}  // namespace

LinkScanner::LinkScanner(const discord::Endpoints& endpoints)
    : link_(linkPattern()), invite_(invitePattern(endpoints)) {}

bool LinkScanner::hasLink(std::string_view content) const {
    return link_.contains(content);
}

bool LinkScanner::hasInvite(std::string_view content) const {
    for (std::size_t pos = 0; pos < content.size();) {
        std::optional<Regex::Match> link = link_.search(content, pos);
        if (!link) {
            return false;
        }
        // The invite pattern only sees the text of this one link.
        if (invite_.contains(content.substr(link->begin, link->end - link->begin))) {
            return true;
        }
        // The link pattern needs at least one character after "://", so each match ends past pos
        // and the loop moves forward.
        pos = link->end;
    }
    return false;
}

}  // namespace sw::exporter
