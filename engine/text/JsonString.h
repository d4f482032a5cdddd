#pragma once

#include <string>
#include <string_view>

namespace sw::text {

// Appends `text` as a JSON string in the form the JavaScript JSON.stringify writes: `"` and `\`
// escaped with a backslash, \b \t \n \f \r by name, the other characters below U+0020 and lone
// surrogates (encoded in UTF-8) as lower-case \u00XX, everything else as it is (non-ASCII text is
// not escaped). Bytes that are not UTF-8 become U+FFFD, so the result always parses.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace sw::text
