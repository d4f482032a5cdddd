#pragma once

#include <cstddef>
#include <string_view>

namespace sw::exporter {

// White space as the filter language knows it: ASCII space, tab and line breaks, and the
// Unicode spaces (no-break space, ideographic space …) that users of CJK input methods type
// between words. The set is the one of JavaScript's \s, which filter expressions were written
// against.

// The byte length of the white-space character that starts at `pos` in UTF-8 `text`, or 0.
std::size_t whitespaceLengthAt(std::string_view text, std::size_t pos);

// Regular-expression character-class body of the same set, for PCRE2 in UTF mode.
inline constexpr std::string_view WHITESPACE_CLASS =
    R"(\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})";

// `text` without leading and trailing white space.
std::string_view trimWhitespace(std::string_view text);

}  // namespace sw::exporter
