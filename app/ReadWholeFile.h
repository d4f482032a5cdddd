#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace sw::app {

// Appends the file's bytes to out; the system's error when it cannot be opened or read.
std::error_code readWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace sw::app
