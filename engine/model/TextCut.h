#pragma once

#include <cstddef>
#include <string_view>

namespace sw::model {

// "Cut to N characters", as the documents do for reply previews and similar short texts.
//
// Lengths are counted the way the page's own scripts count them: in UTF-16 code units, so a
// character outside the Basic Multilingual Plane (most emoji) counts two, everything else one.
// Documents produced by the engine therefore cut at the same place as before. Unlike a bare
// slice, the cut never falls inside a character: when the limit lands between the two halves
// of a surrogate pair the whole character is left out, and the result is always whole UTF-8.
// Clusters of several code points (a letter and its combining accent, a family emoji) are not
// kept together; only single characters are.
//
// Bytes that are not valid UTF-8 count one unit each and are copied as they are.

// The length of `text` in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

struct CutText {
    std::string_view text;  // a prefix of the input
    bool wasCut = false;    // the input was longer than the limit
};

// The longest prefix of `text` that is at most `maxUnits` UTF-16 units and ends on a character
// boundary.
CutText cutToUtf16Units(std::string_view text, std::size_t maxUnits);

}  // namespace sw::model
