#pragma once

#include <filesystem>

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// pick_output_path, reveal_in_folder, open_dir: the file manager and the folder chooser.
void registerShellCommands(CommandTable& table, const AppServices& services);

// Opens a folder, or the folder holding a file, in the file manager. A failure names the folder, so
// that the user can open it themselves; a path inside a file is never handed over and opens nothing.
CommandResult openFolderOf(const std::filesystem::path& path, PlatformServices& platform);

// The failure that tells the user the file manager did not show `folder`.
CommandResult folderNotOpened(const std::filesystem::path& folder);

}  // namespace sw::app
