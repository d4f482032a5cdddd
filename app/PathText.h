#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sw::app {

// Paths cross the bridge as UTF-8 text. A system path that is not valid Unicode is shown with
// U+FFFD in place of what cannot be represented; the page only ever displays such paths.
std::string pathToText(const std::filesystem::path& path);
std::filesystem::path textToPath(std::string_view text);

// False for a path the system cannot take at all (one holding a NUL character), which would
// otherwise be cut short silently at the NUL.
bool isUsableSystemPath(const std::filesystem::path& path);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// The text with Unicode white space removed at both ends.
std::string_view trimUnicodeWhiteSpace(std::string_view text);

}  // namespace sw::app
