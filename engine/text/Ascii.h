#pragma once

#include <string>
#include <string_view>

namespace sw::text {

// ASCII-only case and space rules, for protocol text (header names, schemes, file extensions)
// where the locale must play no part.

constexpr char toLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string lowerAscii(std::string_view text);

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// `text` without leading and trailing ASCII space.
std::string_view trimAsciiSpace(std::string_view text);

// Whether `text` is one or more of the digits 0 to 9 and nothing else.
bool isAsciiDigits(std::string_view text);

}  // namespace sw::text
