#pragma once

#include <filesystem>

namespace sw::app {

// Whether `path` may be handed to the file manager: a folder, or a path that does not exist yet
// below a folder (the file manager then shows its own default view). Never a file or anything
// else the system opener would run or open, nor a path that runs through one. Trailing separators
// do not change the answer.
bool isOpenableAsFolder(const std::filesystem::path& path);

}  // namespace sw::app
