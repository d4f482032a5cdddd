#include "app/AppCommands.h"

#include "app/RelayCommand.h"

namespace sw::app {

CommandTable buildCommandTable(const AppServices& services) {
    CommandTable table;
    // Each command group registers itself here: registerXxxCommands(table, services);
    registerRelayCommand(table, services);
    return table;
}

}  // namespace sw::app
