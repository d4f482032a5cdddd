/*
 * Words a start-up message in the language the process environment gives.
 */
#include "desktop/StartupTexts.h"

#include "engine/messages/LanguageChoice.h"
#include "engine/messages/MessageCatalogue.h"

namespace sw::desktop {

QString startupText(const messages::Message& message) {
    // Found once, on the first call; later calls reuse it.
    static const std::string language = messages::languageOfProcessEnvironment();
    return QString::fromStdString(messages::wordMessage(message, language));
}

}  // namespace sw::desktop
