#pragma once

#include <CLI/CLI.hpp>

namespace sw::cli {

// `scrollwise-cli search ARCHIVE QUERY`: the messages of an archive (its file, or the output folder
// that holds archive.sqlite) that the filter expression QUERY keeps, newest first, one line each
// (time, guild / channel, author, text with the query's words marked), or with --json one JSON
// array. --channel, --guild, --after, --before narrow the messages, --limit caps the hits.
// Exit status: 0 with hits, 1 with none, 2 for bad usage or an archive that cannot be read.
void addSearchCommand(CLI::App& app, int& status);

}  // namespace sw::cli
