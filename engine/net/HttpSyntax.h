#pragma once

#include <string_view>

namespace sw::net {

// A non-empty run of HTTP token characters: what methods and header names are made of.
bool isHttpToken(std::string_view text);

// A header value that can go on the wire: no control characters other than horizontal tab
// (a CR or LF would let the value start a header line of its own).
bool isValidHeaderValue(std::string_view value);

}  // namespace sw::net
