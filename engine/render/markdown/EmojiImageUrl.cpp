#include "engine/render/markdown/EmojiImageUrl.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace sw::render {

std::string getTwemojiUrl(std::string_view emoji) {
    std::vector<UChar32> codePoints;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(emoji.data());
    auto length = static_cast<std::int32_t>(emoji.size());
    std::int32_t i = 0;
    bool joined = false;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0) {
            codePoints.push_back(c);
            joined = joined || c == 0x200D;
        }
    }
    std::string url(TWEMOJI_BASE);
    bool first = true;
    for (UChar32 c : codePoints) {
        if (c == 0xFE0F && !joined) {
            continue;
        }
        if (!first) {
            url += '-';
        }
        char hex[9];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(c));
        url += hex;
        first = false;
    }
    return url + ".svg";
}

std::string defaultEmojiImageUrl(const EmojiNode& emoji, std::string_view cdnBase) {
    if (emoji.id.empty()) {
        return getTwemojiUrl(emoji.name);
    }
    return std::string(cdnBase) + "/emojis/" + emoji.id + (emoji.isAnimated ? ".gif" : ".png");
}

}  // namespace sw::render
