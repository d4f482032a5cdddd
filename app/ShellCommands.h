#pragma once

#include <filesystem>

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// pick_output_path, reveal_in_folder, open_dir: the file manager and the folder chooser.
void registerShellCommands(CommandTable& table, const AppServices& services);

// Opens a folder, or the folder holding a file, in the file manager; failures are ignored.
void openFolderOf(const std::filesystem::path& path, PlatformServices& platform);

}  // namespace sw::app
