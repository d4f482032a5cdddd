#pragma once

#include "app/AppServices.h"
#include "app/CommandTable.h"

namespace sw::app {

// The secret-store key under which the remembered Discord token is kept.
inline constexpr const char* TOKEN_SECRET_KEY = "token";

// save_settings and load_settings. The document's top-level "token" never reaches the settings
// file: it goes to the secret store, the file holds "" in its place, and loading puts it back,
// so the page sees the same document it saved.
void registerSettingsCommands(CommandTable& table, const AppServices& services);

}  // namespace sw::app
