/*
 * Works out the command line's language once per process and words messages in it, and separately
 * turns the locale variables into a language tag for documents' dates and numbers.
 */
#include "cli/TerminalLanguage.h"

#include <algorithm>
#include <cstdlib>

#include "engine/messages/LanguageChoice.h"
#include "engine/messages/MessageCatalogue.h"

namespace sw::cli {

const std::string& terminalLanguage() {
    // A function-local static: the environment is read on the first call only, and later calls
    // return the same string.
    static const std::string language = messages::languageOfProcessEnvironment();
    return language;
}

std::string inTerminalLanguage(const messages::Message& message) {
    return messages::wordMessage(message, terminalLanguage());
}

std::string documentLocaleOfEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string tag(value);
        tag = tag.substr(0, tag.find_first_of(".@"));
        // C, POSIX or an empty tag ends the search instead of trying the next variable, so
        // LC_ALL=C gives "en-US" even when LANG is set.
        if (tag == "C" || tag == "POSIX" || tag.empty()) {
            break;
        }
        std::replace(tag.begin(), tag.end(), '_', '-');
        return tag;
    }
    return "en-US";
}

}  // namespace sw::cli
