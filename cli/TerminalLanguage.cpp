#include "cli/TerminalLanguage.h"

#include "engine/messages/LanguageChoice.h"
#include "engine/messages/MessageCatalogue.h"

namespace sw::cli {

const std::string& terminalLanguage() {
    static const std::string language = messages::languageOfProcessEnvironment();
    return language;
}

std::string inTerminalLanguage(const messages::Message& message) {
    return messages::wordMessage(message, terminalLanguage());
}

}  // namespace sw::cli
