#pragma once

#include <QString>

#include "engine/messages/Message.h"

namespace sw::desktop {

// A text the program shows before its page runs, and so before the language chosen there is
// known (a start-up failure): worded in the language of the user's locale, as the command line
// chooses it.
QString startupText(const messages::Message& message);

}  // namespace sw::desktop
