#pragma once

#include <string>

#include "app/EventSink.h"
#include "app/PlatformServices.h"
#include "app/SecretStore.h"
#include "engine/discord/Endpoints.h"
#include "engine/messages/LanguageChoice.h"
#include "engine/net/HttpClient.h"

namespace sw::app {

// What a front end hands the command table: the shared HTTP client and its platform services.
struct AppServices {
    const net::HttpClient& http;
    PlatformServices& platform;
    SecretStore& secrets;
    EventSink& events;
    // Where Discord lives; tests and `--discord-origin` point it at a local server.
    discord::Endpoints discordEndpoints{};
    // The language of the few texts the host words itself, where the page sends none of its own
    // (the folder chooser's default title): the user's locale, as the command line chooses it.
    std::string language = messages::languageOfProcessEnvironment();
};

}  // namespace sw::app
