#pragma once

#include <boost/json.hpp>
#include <filesystem>
#include <string>

#include "app/UserFolders.h"

namespace sw::app {

// The settings file: "settings.json" in the application folder, a JSON document written with
// two-space indentation, object keys in UTF-8 byte order at every level, numbers in the form
// the page's JSON has them, and no final line break.
struct SettingsFile {
    static std::filesystem::path path(const UserFolders& folders);
    static std::string serialize(const boost::json::value& document);
};

}  // namespace sw::app
