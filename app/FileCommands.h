#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// write_file, file_exists, dir_exists, list_dir, get_default_output_path, get_home_dir.
void registerFileCommands(CommandTable& table, const AppServices& services);

// Creates the folder a file will go into, with its ancestors. Answers the command's error text
// ("创建目录失败 (…): …") when that fails.
std::optional<std::string> createParentFolder(const std::filesystem::path& file);

}  // namespace sw::app
