#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/AppServices.h"
#include "app/CommandTable.h"
#include "engine/messages/Message.h"

namespace sw::app {

// write_file, file_exists, dir_exists, list_dir, get_default_output_path, get_home_dir.
void registerFileCommands(CommandTable& table, const AppServices& services);

// Creates the folder a file will go into, with its ancestors. Answers the command's error
// (host.createFolderFailed) when that fails.
std::optional<messages::Message> createParentFolder(const std::filesystem::path& file);

}  // namespace sw::app
