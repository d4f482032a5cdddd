/*
 * ASCII-only string helpers built on toLowerAscii, isAsciiSpace and isAsciiDigit.
 */
#include "engine/text/Ascii.h"

#include <algorithm>

namespace sw::text {

std::string lowerAscii(std::string_view text) {
    std::string lowered(text);
    std::ranges::transform(lowered, lowered.begin(), toLowerAscii);
    return lowered;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Strings of different lengths are never equal.
    return std::ranges::equal(a, b, [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

std::string_view trimAsciiSpace(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isAsciiDigits(std::string_view text) {
    // Empty text gives false, unlike all_of alone, which is true for an empty range.
    return !text.empty() && std::ranges::all_of(text, isAsciiDigit);
}

}  // namespace sw::text
