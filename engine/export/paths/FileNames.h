#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sw::exporter {

// The longest file name the usual file systems accept, in bytes of UTF-8.
inline constexpr std::size_t FILE_NAME_MAX_BYTES = 255;

// A name safe as one path segment on every platform: control characters and / \ : * ? " < > |
// become "_", and trailing dots and white space go. "" stays "".
std::string escapeFileName(std::string_view name);

// Shortens the longest of `parts` (at a character boundary) again and again until the parts
// together with `fixedBytes` of other text fit in `limit` bytes, so a generated name keeps its
// id, dates and extension whatever the length of the guild, category or channel names.
void fitNameParts(std::vector<std::string>& parts, std::size_t fixedBytes,
                  std::size_t limit = FILE_NAME_MAX_BYTES);

}  // namespace sw::exporter
