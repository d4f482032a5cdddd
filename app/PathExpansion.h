#pragma once

#include <filesystem>
#include <string_view>

#include "app/UserFolders.h"

namespace sw::app {

// The page's path text made into a system path: trimmed, "/" as a separator on every system,
// a leading "~" or "~/" meaning the home folder, and empty text meaning the downloads folder.
// Nothing else is expanded ("~user", environment variables); relative paths stay relative.
std::filesystem::path expandUserPath(std::string_view text, const UserFolders& folders);

}  // namespace sw::app
