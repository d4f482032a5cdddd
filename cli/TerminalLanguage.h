#pragma once

#include <string>

#include "engine/messages/Message.h"

namespace sw::cli {

// The language the command line speaks: chosen once from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
const std::string& terminalLanguage();

// The message in that language.
std::string inTerminalLanguage(const messages::Message& message);

// The locale of documents' dates and numbers from the environment, as a language tag: the first of
// LC_ALL, LC_MESSAGES and LANG that is set ("de_DE.UTF-8" → "de-DE"); "en-US" for C and POSIX.
std::string documentLocaleOfEnvironment();

}  // namespace sw::cli
