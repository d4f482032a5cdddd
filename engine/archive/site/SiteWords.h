#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sw::archive {

// The longest word the site's search index keeps, in characters: longer runs (hashes, encoded
// data) are not words anyone types.
inline constexpr std::size_t SITE_WORD_MAX_CHARACTERS = 64;

// The words of a text as the site's search finds them: the text in Unicode's composed form (NFC)
// and lower case, cut into runs of letters, combining marks, digits and "_". The site's script
// reads a query the same way (search.js), so both sides meet on the same words.
std::vector<std::string> siteWords(std::string_view text);

}  // namespace sw::archive
