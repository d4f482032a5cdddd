/*
 * Turns an emoji node into an image address. One with an id goes to the Discord CDN, and any other
 * is named by its code points under the Twemoji base. For example, U+2764 U+FE0F with no joiner
 * becomes "2764.svg".
 */
#include "engine/render/markdown/EmojiImageUrl.h"

#include <unicode/utf8.h>

#include <charconv>
#include <cstdint>

#include "engine/discord/CdnAddresses.h"

namespace sw::render {

std::string getTwemojiUrl(std::string_view emoji) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(emoji.data());
    auto length = static_cast<std::int32_t>(emoji.size());
    // The presentation selector is dropped from the name unless the sequence is joined.
    const bool joined = emoji.find("\u200D") != std::string_view::npos;
    std::string url;
    url.reserve(TWEMOJI_BASE.size() + 2 * emoji.size() + 8);
    url += TWEMOJI_BASE;
    bool first = true;
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT yields a negative value for ill-formed bytes, so they are skipped rather than
        // written.
        if (c < 0 || (c == 0xFE0F && !joined)) {
            continue;
        }
        if (!first) {
            url += '-';
        }
        char hex[8];
        // A code point has at most six hex digits, so eight chars always suffice. Base 16 gives
        // lower case, so U+1F600 is "1f600".
        auto written = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16);
        url.append(hex, written.ptr);
        first = false;
    }
    url += ".svg";
    return url;
}

std::string defaultEmojiImageUrl(const EmojiNode& emoji, std::string_view cdnBase) {
    if (emoji.id.empty()) {
        return getTwemojiUrl(emoji.name);
    }
    return discord::customEmojiUrl(cdnBase, emoji.id, emoji.isAnimated);
}

}  // namespace sw::render
