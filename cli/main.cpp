// scrollwise-cli: the command-line front end. Each subcommand lives in its own file.
#include <CLI/CLI.hpp>

#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    CLI::App app;
    int status = 0;
    sw::cli::buildCommandLine(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int printed = app.exit(e);
        return printed == 0 ? 0 : 2;  // help and version are not errors; bad usage is 2
    }
    return status;
}
