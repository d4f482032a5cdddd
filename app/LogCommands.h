#pragma once

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// write_log and open_log_dir.
void registerLogCommands(CommandTable& table, const AppServices& services);

}  // namespace sw::app
