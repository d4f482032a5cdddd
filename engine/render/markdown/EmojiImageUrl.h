#pragma once

#include <string>
#include <string_view>

#include "engine/render/markdown/MarkdownNode.h"

namespace sw::render {

// Public CDN that serves the Twemoji SVG set.
inline constexpr std::string_view TWEMOJI_BASE =
    "https://cdn.jsdelivr.net/gh/twitter/twemoji@latest/assets/svg/";

// The Twemoji image of an emoji's characters: code points in lower-case hex joined by "-",
// without U+FE0F unless the sequence holds a zero-width joiner.
std::string getTwemojiUrl(std::string_view emoji);

// A custom emoji's image on the Discord CDN at `cdnBase` (gif when animated), else its Twemoji.
std::string defaultEmojiImageUrl(const EmojiNode& emoji, std::string_view cdnBase);

}  // namespace sw::render
