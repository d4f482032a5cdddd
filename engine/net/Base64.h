#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sw::net {

// Standard Base64 (RFC 4648 alphabet) with "=" padding.
std::string base64Encode(std::string_view bytes);

// The length of the Base64 text of so many bytes.
constexpr std::size_t base64EncodedLength(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// Replaces the first `length` bytes of the buffer with their Base64 text, which starts `textAt`
// bytes into the buffer and takes base64EncodedLength(length) bytes of it: a large body becomes
// its text, after whatever is to precede it, without a second copy.
void base64EncodeInPlace(char* buffer, std::size_t length, std::size_t textAt = 0);

struct Base64Decoded {
    std::optional<std::string> bytes;  // set when the text decoded
    std::string error;                 // what is wrong with the text otherwise
};

// Strict decoding: only the standard alphabet, a length that is a multiple of four, padding only at
// the end, and no stray bits in the last character. Anything else is described in `error`.
Base64Decoded base64Decode(std::string_view text);

}  // namespace sw::net
