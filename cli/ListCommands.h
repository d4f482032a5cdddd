#pragma once

#include <CLI/CLI.hpp>

namespace sw::cli {

// `scrollwise-cli guilds`, `dms` and `channels --guild ID`: connect the account as the desktop
// does and print its catalogue as tab-separated lines. When one of them ran, its exit status is
// left in `status`: 0, 1 when the connection failed, 2 on bad usage.
void addListCommands(CLI::App& app, int& status);

}  // namespace sw::cli
