#pragma once

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// The project version from CMake, shown by `scrollwise-cli --version` and the About text alike.
extern const char APP_VERSION[];

// The system's name in the page's vocabulary: "linux", "windows" or "macos".
const char* platformName();

// get_app_info: version, defaultOutputPath, homeDir and platform, in that order.
void registerAppInfoCommand(CommandTable& table, const AppServices& services);

}  // namespace sw::app
