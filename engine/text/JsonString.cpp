/*
 * Writes `text` as a quoted JSON string and copies runs that need no escape with a single append
 * each. `plainFrom` marks where the pending unescaped run starts and `i` is the scan position.
 * `flushPlain` writes `text[plainFrom, i)`, so it must run before any escape or replacement is
 * appended; otherwise the output order would differ from the input. An eight-byte word test skips
 * plain ASCII quickly, and the byte-at-a-time path handles everything else.
 */
#include "engine/text/JsonString.h"

#include <cstdint>

#include "engine/text/ByteWords.h"
#include "engine/text/Utf8.h"

namespace sw::text {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, unsigned unit) {
    out += "\\u";
    out += HEX[(unit >> 12) & 0xF];
    out += HEX[(unit >> 8) & 0xF];
    out += HEX[(unit >> 4) & 0xF];
    out += HEX[unit & 0xF];
}

// A surrogate code unit encoded as UTF-8 (ED A0..BF 80..BF), which UTF-8 proper does not allow.
bool isEncodedSurrogate(std::string_view text, std::size_t pos) {
    // `pos + 2 < size` guarantees that all three bytes exist. The second byte must be A0..BF,
    // because ED 80..9F encodes ordinary code points U+D000..U+D7FF.
    return pos + 2 < text.size() && static_cast<unsigned char>(text[pos]) == 0xED &&
           static_cast<unsigned char>(text[pos + 1]) >= 0xA0 &&
           isUtf8Continuation(static_cast<unsigned char>(text[pos + 1])) &&
           isUtf8Continuation(static_cast<unsigned char>(text[pos + 2]));
}

// True when none of the eight bytes needs a look of its own: all ASCII, no control character,
// no quote and no backslash.
bool isPlainWord(std::uint64_t word) {
    return (word & TOP_BITS) == 0 && !hasAsciiByteBelow(word, 0x20) && !hasByte(word, '"') &&
           !hasByte(word, '\\');
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t plainFrom = 0;
    std::size_t i = 0;
    auto flushPlain = [&] { out.append(text.data() + plainFrom, i - plainFrom); };
    while (i < text.size()) {
        // The word test needs eight whole bytes, so a tail shorter than eight always goes through
        // the byte-by-byte checks below.
        while (i + 8 <= text.size() && isPlainWord(wordAt(text, i))) {
            i += 8;
        }
        if (i == text.size())
            break;
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\' && byte < 0x80) {
            ++i;
            continue;
        }
        if (byte >= 0x80) {
            // A well-formed multi-byte sequence stays in the pending run and is copied verbatim
            // later, not escaped.
            if (std::size_t length = utf8SequenceLength(text, i)) {
                i += length;
                continue;
            }
            flushPlain();
            if (isEncodedSurrogate(text, i)) {
                appendUnicodeEscape(out, 0xD000u | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                             (static_cast<unsigned char>(text[i + 2]) & 0x3Fu));
                i += 3;
            } else {
                // Replaces one byte at a time. A truncated E2 82 at the end therefore yields two
                // U+FFFD: E2 fails its length check, and 82 is then a stray continuation.
                out += "\xEF\xBF\xBD";
                ++i;
            }
            plainFrom = i;
            continue;
        }
        flushPlain();
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                appendUnicodeEscape(out, byte);
                break;
        }
        ++i;
        plainFrom = i;
    }
    flushPlain();
    out += '"';
}

}  // namespace sw::text
