/*
 * Declares scrollwise-cli's name, description and --version. It requires exactly one subcommand
 * and registers six, all writing the same status.
 */
#include "cli/CommandLine.h"

#include "app/AppInfo.h"
#include "cli/ExportCommand.h"
#include "cli/FormatsCommand.h"
#include "cli/ListCommands.h"
#include "cli/SearchCommand.h"
#include "cli/ServeCommand.h"
#include "cli/SiteCommand.h"

namespace sw::cli {

void buildCommandLine(CLI::App& app, int& status) {
    app.name("scrollwise-cli");
    app.description("Scrollwise: export Discord conversations");
    app.set_version_flag("--version", std::string("scrollwise-cli ") + app::APP_VERSION,
                         "Print the version and exit");
    // CLI11 reads a positive count as exactly that many, so a bare invocation or two subcommands
    // is a parse error.
    app.require_subcommand(1);
    addServeCommand(app, status);
    addExportCommand(app, status);
    addListCommands(app, status);
    addFormatsCommand(app, status);
    addSearchCommand(app, status);
    addSiteCommand(app, status);
}

}  // namespace sw::cli
