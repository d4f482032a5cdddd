#pragma once

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// The full command table the page calls, wired to the given services.
CommandTable buildCommandTable(const AppServices& services);

}  // namespace sw::app
