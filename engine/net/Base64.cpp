/*
 * Standard Base64 encoding and strict decoding. Encoding runs in place in fixed slices through
 * OpenSSL's EVP_EncodeBlock, working from the end so the longer text never overwrites unread
 * bytes. base64Encode first copies the input into a string already sized for its text. Decoding
 * maps characters to 6-bit values through a table built at compile time, packs them four at a time
 * into three bytes, then checks the padded tail and reports the first fault with its offset.
 */
#include "engine/net/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace sw::net {
namespace {

constexpr int INVALID = -1;

// Characters outside the 64-letter alphabet, including '=', stay INVALID; each alphabet letter
// maps to its index, 0 to 63.
constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    table.fill(INVALID);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}

constexpr std::array<int, 256> DECODE_TABLE = makeDecodeTable();

// Formats a byte as two hex digits, such as 0x0A, for error messages.
std::string describeByte(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

Base64Decoded failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string text(base64EncodedLength(bytes.size()), '\0');
    std::copy(bytes.begin(), bytes.end(), text.begin());
    base64EncodeInPlace(text.data(), bytes.size());
    return text;
}

void base64EncodeInPlace(char* buffer, std::size_t length, std::size_t textAt) {
    // From the last slice to the first: a slice's text lands at or after its own bytes, so it
    // covers only bytes already encoded. Each slice goes through a copy because the encoder must
    // not read what it writes (and it ends its text with a NUL).
    constexpr std::size_t GROUPS = 4096;
    std::array<unsigned char, 3 * GROUPS> bytes;
    std::array<unsigned char, 4 * GROUPS + 1> text;
    for (std::size_t end = length; end > 0;) {
        // Slice starts are multiples of 12288 bytes; for length 20000 the first slice is
        // 12288..20000 (7712 bytes) and the second 0..12288.
        const std::size_t start = (end - 1) / bytes.size() * bytes.size();
        const std::size_t size = end - start;
        std::copy_n(buffer + start, size, bytes.begin());
        const int written = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(size));
        // Since start is a multiple of three, its text begins exactly at start/3*4 (12288 →
        // 16384); the trailing NUL at text[written] is not copied.
        std::copy_n(text.begin(), written, buffer + textAt + start / 3 * 4);
        end = start;
    }
}

Base64Decoded base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return failure("the length " + std::to_string(text.size()) + " is not a multiple of 4");
    std::size_t padding = 0;
    // Non-empty text is at least four characters long here, so text[size-2] exists. A '=' earlier
    // than the last two is caught in the loop as padding before the end.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t dataEnd = text.size() - padding;

    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    unsigned int group = 0;
    for (std::size_t i = 0; i < dataEnd; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int value = DECODE_TABLE[c];
        if (value == INVALID) {
            if (c == '=')
                return failure("padding before the end at offset " + std::to_string(i));
            return failure("invalid character " + describeByte(c) + " at offset " + std::to_string(i));
        }
        // Each character adds six bits; after four, group holds 24 bits. For example, "TWFu" gives
        // 19, 22, 5, 46, which is 0x4D616E, the bytes "Man".
        group = (group << 6) | static_cast<unsigned int>(value);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8));
            bytes.push_back(static_cast<char>(group));
            group = 0;
        }
    }
    // A padded group holds 2 or 3 characters whose last one must not carry bits past the data.
    if (padding == 2) {
        // Two characters give 12 bits, of which the byte uses the top 8; "QQ==" gives 0x410,
        // leaving 0x41.
        if ((group & 0xF) != 0)
            return failure("the character at offset " + std::to_string(dataEnd - 1) +
                           " has bits beyond the data");
        bytes.push_back(static_cast<char>(group >> 4));
    } else if (padding == 1) {
        // Three characters give 18 bits; the two bytes take the top 16, and the char casts drop
        // the higher bits.
        if ((group & 0x3) != 0)
            return failure("the character at offset " + std::to_string(dataEnd - 1) +
                           " has bits beyond the data");
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    }
    return {std::move(bytes), {}};
}

}  // namespace sw::net
