#include "engine/net/Base64.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

namespace sw::net {
namespace {

constexpr int INVALID = -1;

constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    table.fill(INVALID);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}

constexpr std::array<int, 256> DECODE_TABLE = makeDecodeTable();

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
    // EVP_EncodeBlock takes an int length; large inputs go in slices of whole 3-byte groups.
    constexpr std::size_t SLICE = 3 * (1 << 20);
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += SLICE) {
        const std::string_view slice = bytes.substr(offset, SLICE);
        written += static_cast<std::size_t>(EVP_EncodeBlock(
            reinterpret_cast<unsigned char*>(out.data() + written),
            reinterpret_cast<const unsigned char*>(slice.data()), static_cast<int>(slice.size())));
    }
    out.resize(written);
    return out;
}

Base64Decoded base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return failure("the length " + std::to_string(text.size()) + " is not a multiple of 4");
    std::size_t padding = 0;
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
        if ((group & 0xF) != 0)
            return failure("the character at offset " + std::to_string(dataEnd - 1) +
                           " has bits beyond the data");
        bytes.push_back(static_cast<char>(group >> 4));
    } else if (padding == 1) {
        if ((group & 0x3) != 0)
            return failure("the character at offset " + std::to_string(dataEnd - 1) +
                           " has bits beyond the data");
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    }
    return {std::move(bytes), {}};
}

}  // namespace sw::net
