#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sw::exporter {

// encodeURIComponent: letters, digits and - _ . ! ~ * ' ( ) stay; every other byte of the UTF-8
// text becomes %XX (upper-case hexadecimal).
std::string encodeUriComponent(std::string_view text);

// decodeURIComponent: nothing when a "%" is not followed by two hexadecimal digits or the
// decoded bytes are not UTF-8.
std::optional<std::string> decodeUriComponent(std::string_view text);

}  // namespace sw::exporter
