#pragma once

#include <string>

#include "engine/messages/Message.h"

namespace sw::cli {

// The language the command line speaks: chosen once from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
const std::string& terminalLanguage();

// The message in that language.
std::string inTerminalLanguage(const messages::Message& message);

}  // namespace sw::cli
