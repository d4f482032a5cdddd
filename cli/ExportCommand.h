#pragma once

#include <CLI/CLI.hpp>

namespace sw::cli {

// `scrollwise-cli export`: connects the account and loads its catalogue as the desktop does, then
// exports the chosen channels, categories, threads or scope. When it ran, its exit status is left
// in `status`: 0 when every channel exported (warnings allowed), 1 when any failed or the
// connection did, 2 on bad usage, 130 when interrupted (Ctrl-C cancels cleanly).
void addExportCommand(CLI::App& app, int& status);

}  // namespace sw::cli
