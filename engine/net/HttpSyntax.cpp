/*
 * Character checks for request syntax: names built only from token characters, and values free of
 * control bytes.
 */
#include "engine/net/HttpSyntax.h"

#include <algorithm>

namespace sw::net {

bool isHttpToken(std::string_view text) {
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::ranges::all_of(text, [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               extra.find(c) != std::string_view::npos;
    });
}

bool isValidHeaderValue(std::string_view value) {
    return std::ranges::all_of(value, [](char c) {
        // The cast keeps bytes from 0x80 upward allowed instead of turning them into negative
        // chars that fall below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
    });
}

}  // namespace sw::net
