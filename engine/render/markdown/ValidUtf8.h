#pragma once

#include <string>
#include <string_view>

namespace sw::render {

// `text` itself when it is valid UTF-8; otherwise a copy in `storage` with every ill-formed
// sequence replaced by U+FFFD, so parsing and output always work on well-formed text.
std::string_view validUtf8(std::string_view text, std::string& storage);

}  // namespace sw::render
