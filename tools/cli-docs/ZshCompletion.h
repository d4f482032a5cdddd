#pragma once

#include <string>

#include "tools/cli-docs/CommandLineModel.h"

namespace sw::clidocs {

// A zsh completion function (#compdef) for the program: commands with their descriptions, each
// command's options with theirs, and the values of options that check them.
std::string renderZshCompletion(const CommandDoc& program);

}  // namespace sw::clidocs
