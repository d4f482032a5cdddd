#pragma once

#include <cstddef>
#include <string_view>

namespace sw::text {

// White space as JavaScript's \s and trim() know it: ASCII space, tab and line breaks, and the
// Unicode spaces (no-break space, ideographic space, U+FEFF …). Discord's markdown and the filter
// language were written against that set, and users of CJK input methods type these spaces
// between words.

// Regular-expression character-class body of the set, for PCRE2 in UTF mode. A macro as well, so
// patterns can be assembled from string literals at compile time.
#define SW_JS_WHITESPACE_CLASS \
    "\\t\\n\\x{0B}\\f\\r "     \
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"
inline constexpr std::string_view JS_WHITESPACE_CLASS = SW_JS_WHITESPACE_CLASS;

bool isJsWhitespace(char32_t c);

// The byte length of the white-space character that starts at `pos` in UTF-8 `text`, or 0.
std::size_t jsWhitespaceLengthAt(std::string_view text, std::size_t pos);

// `text` without leading and trailing white space (JavaScript's trim()).
std::string_view trimJsWhitespace(std::string_view text);

// Whether `text` is empty or white space only.
bool isJsBlank(std::string_view text);

}  // namespace sw::text
