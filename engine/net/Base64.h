#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sw::net {

// Standard Base64 (RFC 4648 alphabet) with "=" padding.
std::string base64Encode(std::string_view bytes);

struct Base64Decoded {
    std::optional<std::string> bytes;  // set when the text decoded
    std::string error;                 // what is wrong with the text otherwise
};

// Strict decoding: only the standard alphabet, a length that is a multiple of four, padding only at
// the end, and no stray bits in the last character. Anything else is described in `error`.
Base64Decoded base64Decode(std::string_view text);

}  // namespace sw::net
