#pragma once

#include <optional>

#include "engine/discord/Endpoints.h"

namespace sw::desktop {

class MainWindow;

// For the desktop smoke test only, and inert unless SCROLLWISE_SMOKE_DIR names a folder: once the
// page has mounted, asks the page to call get_app_info over the bridge, writes what it saw
// (window title and size, the answer) to report.json and a picture of the window to
// screenshot.png in that folder, then quits. When SCROLLWISE_SMOKE_DISCORD_ORIGIN is also set, it
// then connects with SCROLLWISE_SMOKE_DISCORD_TOKEN through the bridge and reports the account name.
// If the program stops with its fatal error box instead, the report holds the box's text and whether
// the main window was showing under it.
void installSmokeTestHook(MainWindow& window);

// The test's own Discord, from SCROLLWISE_SMOKE_DISCORD_ORIGIN, only in a smoke run and only on this
// computer; nothing outside a smoke run. Throws std::invalid_argument for any other host.
std::optional<discord::Endpoints> smokeTestDiscordEndpoints();

}  // namespace sw::desktop
