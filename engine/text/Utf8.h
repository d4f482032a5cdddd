#pragma once

#include <cstddef>
#include <string_view>

namespace sw::text {

// Byte-level facts about UTF-8 text.

// A byte that continues a multi-byte sequence (10xxxxxx) and never starts a character.
constexpr bool isUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `pos`, or 0 when the bytes there are not one
// (a stray continuation, a truncated sequence, an overlong form, a surrogate, a value above
// U+10FFFF) or `pos` is at the end.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos);

// The offset of the character after the one that starts at `pos`: `pos` plus one, plus the
// continuation bytes (at most three) that follow.
std::size_t nextUtf8Character(std::string_view text, std::size_t pos);

}  // namespace sw::text
