#pragma once

#include <CLI/CLI.hpp>

namespace sw::cli {

// `scrollwise-cli site ARCHIVE -o DIR`: a static site of the archive (its file, or the output
// folder that holds archive.sqlite) that opens from disk without a server or the network: an
// index of guilds, channels and threads, every channel as the HTML document, and a search box
// over the whole archive on every page. --locale, --partition and --theme shape the documents.
// Progress goes to standard error; Ctrl-C stops the build. Exit status: 0 when the site was
// written, 2 for bad usage or when it could not be built, 130 when stopped (the folder is then as
// it was).
void addSiteCommand(CLI::App& app, int& status);

}  // namespace sw::cli
