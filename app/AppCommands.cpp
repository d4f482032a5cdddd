#include "app/AppCommands.h"

namespace sw::app {

CommandTable buildCommandTable(const AppServices& services) {
    CommandTable table;
    // Each command group registers itself here: registerXxxCommands(table, services);
    static_cast<void>(services);
    return table;
}

}  // namespace sw::app
