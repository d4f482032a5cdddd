#pragma once

#include <memory>

#include "app/AppServices.h"
#include "app/CommandTable.h"
#include "engine/discord/ApiContext.h"

namespace sw::app {

// discord_connect {token, tokenType}: connects the account and loads the catalogue, answering
// {ok, error?, store, account?} where `store` holds exactly the store fields to write. While the
// guilds' channels load it emits "connect_progress" {guildsRead, guildCount} events.
// discord_forget_token {token}: drops the token's shared REST clients.
// `api` is the process's one Discord context, shared with the export commands.
void registerDiscordCommands(CommandTable& table, const AppServices& services,
                             std::shared_ptr<const discord::ApiContext> api);

}  // namespace sw::app
