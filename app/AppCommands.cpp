#include "app/AppCommands.h"

#include "app/AppInfo.h"
#include "app/ConnectivityCheck.h"
#include "app/DownloadCommand.h"
#include "app/FileCommands.h"
#include "app/LogCommands.h"
#include "app/RelayCommand.h"
#include "app/SettingsCommands.h"
#include "app/ShellCommands.h"
#include "app/commands/DiscordCommands.h"
#include "app/commands/ExportCommands.h"

namespace sw::app {

CommandTable buildCommandTable(const AppServices& services) {
    CommandTable table;
    registerRelayCommand(table, services);
    registerFileCommands(table, services);
    registerDownloadCommand(table, services);
    registerShellCommands(table, services);
    registerSettingsCommands(table, services);
    registerLogCommands(table, services);
    registerConnectivityCommand(table, services);
    registerAppInfoCommand(table, services);
    registerDiscordCommands(table, services);
    registerExportCommands(table, services);
    return table;
}

}  // namespace sw::app
