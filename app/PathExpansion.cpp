/*
 * Turns path text typed on the page into a system path.
 */
#include "app/PathExpansion.h"

#include <algorithm>
#include <string>

#include "app/PathText.h"

namespace sw::app {

std::filesystem::path expandUserPath(std::string_view text, const UserFolders& folders) {
    const std::string_view trimmed = trimUnicodeWhiteSpace(text);
    // Empty or all-white-space text falls back to "." when no downloads folder is known.
    if (trimmed.empty())
        return folders.downloads.value_or(".");
    std::string normalized(trimmed);
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    std::replace(normalized.begin(), normalized.end(), '/', separator);
    // Without a known home folder, "~" and "~/x" stay literal relative paths.
    if (normalized == "~")
        return folders.home ? *folders.home : textToPath(normalized);
    // For example, with home /home/u, "~/Videos" becomes /home/u/Videos.
    if (normalized.size() >= 2 && normalized[0] == '~' && normalized[1] == separator && folders.home)
        return *folders.home / textToPath(std::string_view(normalized).substr(2));
    return textToPath(normalized);
}

}  // namespace sw::app
