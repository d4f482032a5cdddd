#pragma once

#include <string_view>
#include <unordered_map>

namespace sw::render {

using EmojiIndex = std::unordered_map<std::string_view, std::string_view>;

// Discord's standard emoji short names, compiled in: emoji characters -> primary short name,
// and every short name (aliases included) -> emoji characters. The two kinds of keys never
// collide. Lookups of anything else miss.
const EmojiIndex& emojiIndexMap();

// Every row of emojiIndexMap swapped, the last row winning where keys meet. Primary names map
// to their emoji; aliases such as "satisfied" have no entry.
const EmojiIndex& emojiIndexReverseMap();

}  // namespace sw::render
