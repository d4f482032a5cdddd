#pragma once

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// download_to_file: the body streams into a temporary file beside the target, which replaces
// the target only when the whole body arrived with a 2xx status.
void registerDownloadCommand(CommandTable& table, const AppServices& services);

}  // namespace sw::app
