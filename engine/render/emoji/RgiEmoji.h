#pragma once

#include <cstddef>
#include <string_view>

namespace sw::render {

// Byte length of the longest RGI emoji sequence (Unicode's recommended-for-general-interchange
// set, [:RGI_Emoji:]) that starts at byte `at` of valid UTF-8 `text`, or 0 when none does.
std::size_t rgiEmojiLengthAt(std::string_view text, std::size_t at);

}  // namespace sw::render
