/*
 * Percent-encodes and decodes URI components byte by byte, using JavaScript's unreserved set.
 * Decoding rejects malformed escapes and any result that is not UTF-8.
 */
#include "engine/export/UriComponent.h"

#include "engine/text/Utf8.h"

namespace sw::exporter {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
}

}  // namespace

std::string encodeUriComponent(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        if (isUnreserved(c)) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            // High nibble, then low nibble. A space (0x20) becomes "%20", and é, bytes C3 A9,
            // becomes "%C3%A9".
            encoded += HEX[byte >> 4];
            encoded += HEX[byte & 0x0F];
        }
    }
    return encoded;
}

std::optional<std::string> decodeUriComponent(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // An escape needs two more characters. "%41" at the end decodes to "A", while "%4" or
        // "%zz" give nothing.
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    // UTF-8 is checked after all escapes are decoded, so "%C3%A9" passes even though it splits one
    // character across two escapes, while a lone "%C3" fails.
    for (std::size_t pos = 0; pos < decoded.size();) {
        const std::size_t length = text::utf8SequenceLength(decoded, pos);
        if (length == 0) {
            return std::nullopt;
        }
        pos += length;
    }
    return decoded;
}

}  // namespace sw::exporter
