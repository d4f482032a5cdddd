#pragma once

#include <filesystem>
#include <system_error>

namespace sw::files {

// Renames `from` over `to` (in the same file system) and then syncs the folder of `to`, so that
// the rename itself survives a power loss. The folder's sync is best effort: the file is in place
// once the rename succeeded, whatever the sync answers.
std::error_code renameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace sw::files
