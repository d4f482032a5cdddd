#pragma once

#include <string>

#include "tools/cli-docs/CommandLineModel.h"

namespace sw::clidocs {

// A bash-completion script for the program: its commands, each command's options, and the values
// of options that check them (choices, files and folders).
std::string renderBashCompletion(const CommandDoc& program);

}  // namespace sw::clidocs
