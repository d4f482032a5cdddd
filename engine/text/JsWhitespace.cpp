#include "engine/text/JsWhitespace.h"

#include "engine/text/Utf8.h"

namespace sw::text {

bool isJsWhitespace(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::size_t jsWhitespaceLengthAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    auto byte = [&](std::size_t i) -> char32_t { return static_cast<unsigned char>(text[i]); };
    const char32_t lead = byte(pos);
    if (lead < 0x80) {
        return isJsWhitespace(lead) ? 1 : 0;
    }
    // Every non-ASCII white-space character is two or three bytes long.
    const std::size_t length = utf8SequenceLength(text, pos);
    if (length == 2) {
        return isJsWhitespace(((lead & 0x1F) << 6) | (byte(pos + 1) & 0x3F)) ? 2 : 0;
    }
    if (length == 3) {
        return isJsWhitespace(((lead & 0x0F) << 12) | ((byte(pos + 1) & 0x3F) << 6) | (byte(pos + 2) & 0x3F))
                   ? 3
                   : 0;
    }
    return 0;
}

std::string_view trimJsWhitespace(std::string_view text) {
    std::size_t start = 0;
    while (std::size_t n = jsWhitespaceLengthAt(text, start)) {
        start += n;
    }
    // Walk forward to find where the trailing run starts; UTF-8 cannot be scanned backwards
    // for white space without decoding anyway.
    std::size_t end = start;
    for (std::size_t pos = start; pos < text.size();) {
        if (std::size_t n = jsWhitespaceLengthAt(text, pos)) {
            pos += n;
        } else {
            ++pos;
            end = pos;
        }
    }
    return text.substr(start, end - start);
}

bool isJsBlank(std::string_view text) {
    // The first character that is not white space decides; no need to trim the whole text.
    std::size_t pos = 0;
    while (std::size_t n = jsWhitespaceLengthAt(text, pos)) {
        pos += n;
    }
    return pos >= text.size();
}

}  // namespace sw::text
