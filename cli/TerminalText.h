#pragma once

#include <string>
#include <string_view>

namespace sw::cli {

// Text from outside (names of guilds, channels and files, messages that quote them) as it may
// reach a terminal: control characters, which a terminal would obey (ESC starts a command), are
// shown as escapes ("\x1B", "\u009B") and everything else stays as it is.
std::string visibleOnTerminal(std::string_view text);

}  // namespace sw::cli
