#include "app/AppCommands.h"

#include "app/AppInfo.h"
#include "app/ConnectivityCheck.h"
#include "app/DownloadCommand.h"
#include "app/FileCommands.h"
#include "app/LogCommands.h"
#include "app/RelayCommand.h"
#include "app/SettingsCommands.h"
#include "app/ShellCommands.h"
#include "app/commands/ArchiveCommands.h"
#include "app/commands/DiscordCommands.h"
#include "app/commands/ExportCommands.h"
#include "engine/discord/ApiContext.h"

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
    // One context for every Discord request: the sign-in and the exports of a token then share
    // its shared clients and what was learned of its rate limits.
    const auto discordApi = std::make_shared<const discord::ApiContext>(
        discord::ApiContext{services.http, services.discordEndpoints});
    registerDiscordCommands(table, services, discordApi);
    registerExportCommands(table, services, discordApi);
    registerArchiveCommands(table, services);
    return table;
}

}  // namespace sw::app
