#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/cli-docs/CommandLineModel.h"

namespace sw::clidocs {

// `text` inside single quotes, safe in bash and zsh scripts.
std::string singleQuoted(std::string_view text);

// Every spelling of an option: "-p", "--port".
std::vector<std::string> optionSpellings(const OptionDoc& option);

}  // namespace sw::clidocs
