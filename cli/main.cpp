// scrollwise-cli: the command-line front end. Each subcommand lives in its own file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "cli/AccountOptions.h"
#include "cli/ExportCommand.h"
#include "cli/ListCommands.h"
#include "cli/ServeCommand.h"

int main(int argc, char** argv) {
    CLI::App app("Scrollwise: export Discord conversations", "scrollwise-cli");
    app.require_subcommand(1);
    int status = 0;
    sw::cli::addServeCommand(app, status);
    sw::cli::addExportCommand(app, status);
    sw::cli::addListCommands(app, status);
    // CLI11 takes the arguments last first. Parsing a copy lets the token leave the process's
    // command line before any subcommand runs.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::reverse(arguments.begin(), arguments.end());
    sw::cli::hideTokenArguments(argc, argv);
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        const int printed = app.exit(e);
        return printed == 0 ? 0 : 2;  // help and version are not errors; bad usage is 2
    }
    return status;
}
