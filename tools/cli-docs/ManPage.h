#pragma once

#include <string>
#include <string_view>

#include "tools/cli-docs/CommandLineModel.h"

namespace sw::clidocs {

// The manual page (section 1, man(7) macros) of a program described by its command table.
std::string renderManPage(const CommandDoc& program, std::string_view version);

}  // namespace sw::clidocs
