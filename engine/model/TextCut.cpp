#include "engine/model/TextCut.h"

namespace sw::model {

namespace {

struct Step {
    std::size_t bytes;  // length of the character in UTF-8
    std::size_t units;  // its length in UTF-16
};

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The character at `pos`. A malformed sequence counts as one byte of one unit, as a decoder
// would turn it into one replacement character.
Step stepAt(std::string_view text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    std::size_t length = 0;
    if (lead < 0x80) {
        return {1, 1};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return {1, 1};
    }
    if (pos + length > text.size()) {
        return {1, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(pos + i))) {
            return {1, 1};
        }
    }
    // Overlong forms, surrogates encoded in UTF-8 and code points above U+10FFFF are invalid.
    unsigned char second = byte(pos + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return {1, 1};
    }
    return {length, length == 4 ? 2u : 1u};
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        Step s = stepAt(text, pos);
        pos += s.bytes;
        units += s.units;
    }
    return units;
}

CutText cutToUtf16Units(std::string_view text, std::size_t maxUnits) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        Step s = stepAt(text, pos);
        if (units + s.units > maxUnits) {
            return {text.substr(0, pos), true};
        }
        units += s.units;
        pos += s.bytes;
    }
    return {text, false};
}

}  // namespace sw::model
