#pragma once

#include "app/EventSink.h"
#include "app/PlatformServices.h"
#include "app/SecretStore.h"
#include "engine/discord/Endpoints.h"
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
};

}  // namespace sw::app
