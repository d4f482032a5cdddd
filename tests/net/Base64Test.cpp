/*
 * Checks the Base64 encoder and decoder. It covers round trips of the standard vectors and of all
 * 256 byte values, and the in-place encoder at lengths around its internal slice size and at two
 * text offsets. It also checks the exact error message the decoder gives for each kind of bad
 * text. A decode result holds the bytes as an optional, next to an error string that says why they
 * are absent.
 */
#include <gtest/gtest.h>

#include "engine/net/Base64.h"

using sw::net::base64Decode;
using sw::net::base64Encode;

namespace {

TEST(Base64, RoundTripsTheStandardVectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00?", 4), "//4APw=="},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(base64Encode(bytes), text);
        const auto decoded = base64Decode(text);
        ASSERT_TRUE(decoded.bytes) << text << ": " << decoded.error;
        EXPECT_EQ(*decoded.bytes, bytes);
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // Comparing the optional bytes directly to the string fails if decoding gave no bytes at all.
    EXPECT_EQ(base64Decode(base64Encode(all)).bytes, all);
}

TEST(Base64, EncodesInPlaceAcrossItsSlices) {
    // The encoder works through slices of 12 KiB from the end; lengths around their edges.
    constexpr std::size_t SLICE = 3 * 4096;
    // The lengths sit around SLICE: one short, exact, one over, and several slices plus a
    // remainder. This covers both a partial final slice and an exact fit, and 0 covers empty
    // input.
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2}, SLICE - 1, SLICE,
                                     SLICE + 1, 3 * SLICE + 2, 5 * SLICE}) {
        std::string bytes(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 3);
        // Offset 0 writes the text over the start of the raw bytes; offset 5 shifts it, so input
        // and output overlap differently.
        for (const std::size_t textAt : {std::size_t{0}, std::size_t{5}}) {
            std::string buffer = bytes;
            // The buffer grows to textAt plus the encoded length, with '#' as filler. '#' is not a
            // Base64 character, so any filler the encoder leaves unwritten makes the decode below
            // fail.
            buffer.resize(textAt + sw::net::base64EncodedLength(length), '#');
            sw::net::base64EncodeInPlace(buffer.data(), length, textAt);
            EXPECT_EQ(base64Decode(std::string_view(buffer).substr(textAt)).bytes, bytes)
                << length << " at " << textAt;
        }
    }
}

// The offset in each message is the first bad character or padding. In "Zh==" the second character
// carries low bits past the single decoded byte, so the decoder rejects the text instead of
// dropping those bits.
TEST(Base64, DescribesWhatIsWrongWithBadText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zm9", "the length 3 is not a multiple of 4"},
        {"Zm 9", "invalid character 0x20 at offset 2"},
        {"Zm-_", "invalid character 0x2D at offset 2"},
        {"Zg==Zg==", "padding before the end at offset 2"},
        {"====", "padding before the end at offset 0"},
        {"Zh==", "the character at offset 1 has bits beyond the data"},
        {"Zm9=", "the character at offset 2 has bits beyond the data"},
    };
    for (const auto& [text, error] : cases) {
        const auto decoded = base64Decode(text);
        EXPECT_FALSE(decoded.bytes) << text;
        EXPECT_EQ(decoded.error, error) << text;
    }
}

}  // namespace
