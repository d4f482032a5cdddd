#pragma once

namespace sw::desktop {

// Runs once the main window exists: brings it to the front and notes that in the start-up log.
void runSetupHook();

}  // namespace sw::desktop
