/*
 * Turns a request endpoint into its rate-limit route key by splitting the path on '/' and putting
 * "{id}" in place of variable segments, and reads the major parameter back out of such a key. Both
 * functions work on views of their input.
 */
#include "engine/discord/RouteKey.h"

#include <algorithm>
#include <array>

namespace sw::discord {

namespace {

constexpr std::array<std::string_view, 3> MAJOR_RESOURCES = {"channels", "guilds", "webhooks"};

bool isMajorResource(std::string_view segment) {
    return std::ranges::find(MAJOR_RESOURCES, segment) != MAJOR_RESOURCES.end();
}

bool allDigits(std::string_view segment) {
    return !segment.empty() && std::ranges::all_of(segment, [](char c) { return c >= '0' && c <= '9'; });
}

// The path of an endpoint: no scheme and host, no query or fragment.
std::string_view pathOf(std::string_view endpoint) {
    // A scheme means a full URL: everything up to the first '/' after the host is dropped, and a
    // URL with no path at all gives the empty path.
    if (const auto scheme = endpoint.find("://"); scheme != std::string_view::npos) {
        const auto path = endpoint.find('/', scheme + 3);
        endpoint = path == std::string_view::npos ? std::string_view{} : endpoint.substr(path);
    }
    return endpoint.substr(0, endpoint.find_first_of("?#"));
}

}  // namespace

std::string routeKey(std::string_view endpoint) {
    const std::string_view path = pathOf(endpoint);
    std::string key;
    key.reserve(path.size());
    std::string_view previous;
    std::size_t index = 0;
    std::size_t start = path.starts_with('/') ? 1 : 0;
    // The <= lets an empty path or a trailing '/' still yield one empty segment, so "" gives "/".
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        // Example: "/channels/123/messages/456" keeps "123", the segment at index 1 after
        // "channels", and gives "/channels/123/messages/{id}". An id at any other index is
        // replaced.
        const bool major = index == 1 && isMajorResource(previous);
        // The segment after "reactions" or "invites" is replaced even when it is not digits, so
        // ".../reactions/x/@me" becomes ".../reactions/{id}/@me".
        const bool variable = allDigits(segment) || previous == "reactions" || previous == "invites";
        key += '/';
        key += variable && !major ? std::string_view("{id}") : segment;
        previous = segment;
        ++index;
        start = end + 1;
    }
    return key;
}

std::string_view majorParameter(std::string_view routeKey) {
    // "/channels/123/..." → "123"
    const auto first = routeKey.find('/', 1);
    // Example: for "/channels/123/messages/{id}", first is 9, "channels" is a major resource and
    // second is 13, so the result is "123".
    if (first == std::string_view::npos || !isMajorResource(routeKey.substr(1, first - 1))) {
        return {};
    }
    const auto second = routeKey.find('/', first + 1);
    return routeKey.substr(first + 1,
                           (second == std::string_view::npos ? routeKey.size() : second) - first - 1);
}

}  // namespace sw::discord
