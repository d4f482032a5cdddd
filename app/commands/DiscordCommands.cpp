/*
 * Registers the connect and forget-token commands, which share one DiscordState: the API context
 * and the token of the last connection, guarded by a mutex. discord_connect reads the previous
 * token, connects with the new one while emitting progress events, and records the token when the
 * result writes one. It answers with exactly the store fields the result sets.
 * discord_forget_token clears the shared REST clients of a trimmed token, and forgets it when it
 * is the recorded one.
 */
#include "app/commands/DiscordCommands.h"

#include <memory>
#include <mutex>

#include "engine/discord/Catalogue.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/messages/MessageCatalogue.h"
#include "engine/messages/MessageJson.h"
#include "engine/text/JsWhitespace.h"

namespace sw::app {

namespace json = boost::json;

namespace {

// Only fields the result sets appear, so the page writes nothing else. clearSelection is written
// as an empty selectedChannelIds list.
json::object storeWrites(const discord::StoreWrites& writes) {
    json::object store;
    if (writes.token) {
        store["token"] = *writes.token;
    }
    if (writes.tokenType) {
        store["tokenType"] = discord::tokenKindName(*writes.tokenType);
    }
    if (writes.accountName) {
        store["accountName"] = *writes.accountName;
    }
    if (writes.accountTag) {
        store["accountTag"] = *writes.accountTag;
    }
    if (writes.connected) {
        store["connected"] = *writes.connected;
    }
    if (writes.guilds) {
        json::array guilds;
        for (const auto& guild : *writes.guilds) {
            guilds.push_back(discord::toJson(guild));
        }
        store["guilds"] = std::move(guilds);
    }
    if (writes.channels) {
        json::array channels;
        for (const auto& channel : *writes.channels) {
            channels.push_back(discord::toJson(channel));
        }
        store["channels"] = std::move(channels);
    }
    if (writes.clearSelection) {
        store["selectedChannelIds"] = json::array{};
    }
    return store;
}

// globalName and avatarUrl are left out when absent, not written as null.
json::object accountJson(const discord::Account& account) {
    json::object object{
        {"id", account.id}, {"username", account.username}, {"discriminator", account.discriminator}};
    if (account.globalName) {
        object["globalName"] = *account.globalName;
    }
    if (account.avatarUrl) {
        object["avatarUrl"] = *account.avatarUrl;
    }
    return object;
}

// The Discord side of the host: the process's context, and the token of the last connection,
// whose shared clients a connection with another token drops.
struct DiscordState {
    explicit DiscordState(std::shared_ptr<const discord::ApiContext> api) : context(std::move(api)) {}

    std::shared_ptr<const discord::ApiContext> context;
    // Guards connectedToken. The context is a shared const pointer and is read without the lock.
    std::mutex mutex;
    std::string connectedToken;
};

}  // namespace

void registerDiscordCommands(CommandTable& table, const AppServices& services,
                             std::shared_ptr<const discord::ApiContext> api) {
    auto state = std::make_shared<DiscordState>(std::move(api));

    table.add("discord_connect", {{"token", ArgType::String}, {"tokenType", ArgType::String, true}},
              [state, &events = services.events](const json::object& args) {
                  const json::value* kindName = args.if_contains("tokenType");
                  // Anything other than "bot" counts as a user token.
                  const auto kind =
                      kindName != nullptr && kindName->is_string() && kindName->as_string() == "bot"
                          ? discord::TokenKind::Bot
                          : discord::TokenKind::User;
                  // The previous token is copied under the lock and the lock is released before
                  // connecting. This way the connection, which reports progress as it loads, never
                  // runs with the lock held.
                  std::string previous;
                  {
                      std::lock_guard lock(state->mutex);
                      previous = state->connectedToken;
                  }
                  const discord::ConnectionResult result = discord::connectWithToken(
                      *state->context, args.at("token").as_string(), kind, previous,
                      [&events](std::size_t read, std::size_t count) {
                          events.emit("connect_progress",
                                      json::object{{"guildsRead", read}, {"guildCount", count}});
                      });
                  // The recorded token changes only when the result writes a token.
                  if (result.writes.token) {
                      std::lock_guard lock(state->mutex);
                      state->connectedToken = *result.writes.token;
                  }
                  // The command itself always succeeds. A failed connection is reported by `ok`
                  // false, with the error both as written text and as a catalogue entry.
                  json::object answer{{"ok", result.ok}, {"store", storeWrites(result.writes)}};
                  if (!result.ok) {
                      answer["error"] = messages::asWritten(result.error);
                      answer["errorEntry"] = messages::messageToJson(result.error);
                  }
                  if (result.account) {
                      answer["account"] = accountJson(*result.account);
                  }
                  return CommandResult::success(std::move(answer));
              });

    table.add("discord_forget_token", {{"token", ArgType::String}}, [state](const json::object& args) {
        // Trimmed by JavaScript whitespace rules. A token of only whitespace does nothing but
        // answer success.
        const std::string token(text::trimJsWhitespace(args.at("token").as_string()));
        if (!token.empty()) {
            discord::DiscordApiClient::clearForToken(token);
            std::lock_guard lock(state->mutex);
            // The recorded token is cleared only when it is the one forgotten; forgetting another
            // token leaves it in place.
            if (state->connectedToken == token) {
                state->connectedToken.clear();
            }
        }
        return CommandResult::success();
    });
}

}  // namespace sw::app
