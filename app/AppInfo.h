#pragma once

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

inline constexpr const char* APP_VERSION = "1.0.2";

// The system's name in the page's vocabulary: "linux", "windows" or "macos".
const char* platformName();

// get_app_info: version, defaultOutputPath, homeDir and platform, in that order.
void registerAppInfoCommand(CommandTable& table, const AppServices& services);

}  // namespace sw::app
