/*
 * Handles UTF-8 at the byte level. `utf8SequenceLength` fully validates the one sequence at an
 * offset. `nextUtf8Character` only steps over continuation bytes and validates nothing.
 */
#include "engine/text/Utf8.h"

namespace sw::text {

std::size_t utf8SequenceLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // C0 and C1 are excluded because they only start overlong two-byte forms. F5..FF are excluded
    // because they would encode values above U+10FFFF.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!isUtf8Continuation(byte(pos + i))) {
            return 0;
        }
    }
    if (length > 1) {
        // Overlong forms, surrogates encoded in UTF-8 and code points above U+10FFFF.
        const unsigned char second = byte(pos + 1);
        // After E0 the second byte must be at least A0 (E0 80 80 is overlong). After ED it must be
        // at most 9F (higher is a surrogate). After F0 it must be at least 90 (overlong). After F4
        // it must be at most 8F (higher exceeds U+10FFFF).
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return 0;
        }
    }
    return length;
}

std::size_t nextUtf8Character(std::string_view text, std::size_t pos) {
    // Steps over at most three continuation bytes, so a long run of stray continuations advances
    // four bytes per call. A `pos` at or past the end still returns `pos + 1`.
    const std::size_t limit = pos + 4;
    ++pos;
    while (pos < text.size() && pos < limit && isUtf8Continuation(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    return pos;
}

}  // namespace sw::text
