// scrollwise-cli: the command-line front end. Each subcommand lives in its own file.
#include <CLI/CLI.hpp>

#include "cli/ServeCommand.h"

int main(int argc, char** argv) {
    CLI::App app("Scrollwise: export Discord conversations", "scrollwise-cli");
    app.require_subcommand(1);
    int status = 0;
    sw::cli::addServeCommand(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int printed = app.exit(e);
        return printed == 0 ? 0 : 2;  // help and version are not errors; bad usage is 2
    }
    return status;
}
