#pragma once

namespace sw::desktop {

class MainWindow;

// For the desktop smoke test only, and inert unless SCROLLWISE_SMOKE_DIR names a folder: once the
// page has mounted, asks the page to call get_app_info over the bridge, writes what it saw
// (window title and size, the answer) to report.json and a picture of the window to
// screenshot.png in that folder, then quits. If the program stops with its fatal error box
// instead, the report holds the box's text and whether the main window was showing under it.
void installSmokeTestHook(MainWindow& window);

}  // namespace sw::desktop
