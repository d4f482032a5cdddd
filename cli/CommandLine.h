#pragma once

#include <CLI/CLI.hpp>

namespace sw::cli {

// Declares the whole command line of scrollwise-cli on `app`: its name, description, --version and
// every subcommand with its options. main() parses with it, and the build generates the manual page
// and the shell completions from the same table, so they cannot drift apart.
// When a subcommand ran, its exit status is left in `status`.
void buildCommandLine(CLI::App& app, int& status);

}  // namespace sw::cli
