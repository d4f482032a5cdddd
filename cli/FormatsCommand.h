#pragma once

#include <CLI/CLI.hpp>

namespace sw::cli {

// `scrollwise-cli formats [--json]`: the export formats in the engine's table order, one
// tab-separated line each (id, command-line word, extension, label), or with --json one JSON array
// of {"id", "label", "word", "extension"} objects, which the page's own list is checked against.
// When it ran, its exit status (0) is left in `status`.
void addFormatsCommand(CLI::App& app, int& status);

}  // namespace sw::cli
