#pragma once

#include <CLI/CLI.hpp>

namespace sw::cli {

// `scrollwise-cli serve [--port N]`: the page and its commands for a browser on this machine.
// When the subcommand ran, its exit status is left in `status`.
void addServeCommand(CLI::App& app, int& status);

}  // namespace sw::cli
