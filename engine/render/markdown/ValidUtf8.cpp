#include "engine/render/markdown/ValidUtf8.h"

#include <unicode/utf8.h>

#include <cstdint>

#include "engine/text/ByteWords.h"

namespace sw::render {

namespace {

// Offset of the first ill-formed sequence, or npos.
std::size_t firstIllFormed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        // Most text is ASCII: eight bytes at a time while none has its high bit set.
        if (i + 8 <= length && (text::wordAt(text, static_cast<std::size_t>(i)) & text::TOP_BITS) == 0) {
            i += 8;
            continue;
        }
        // The last few bytes are read together with some already passed.
        if (i + 8 > length && length >= 8 &&
            (text::wordAt(text, static_cast<std::size_t>(length - 8)) & text::TOP_BITS) == 0) {
            break;
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        std::int32_t at = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            return static_cast<std::size_t>(at);
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string_view validUtf8(std::string_view text, std::string& storage) {
    std::size_t bad = firstIllFormed(text);
    if (bad == std::string_view::npos) {
        return text;
    }
    storage.assign(text.substr(0, bad));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    auto i = static_cast<std::int32_t>(bad);
    while (i < length) {
        std::int32_t at = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            storage += "\xEF\xBF\xBD";
        } else {
            storage.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(i - at)));
        }
    }
    return storage;
}

}  // namespace sw::render
