/*
 * Turns a subcommand's account options into a token, a token kind and Discord endpoints, raising
 * UsageError for bad usage. open() resolves the account, runs the subcommand's own checks and then
 * builds the HTTP client. It prints any failure and maps it to an exit status: 2 for usage, 1 for
 * a client that could not be made. hideTokenArguments overwrites token values in argv after
 * parsing.
 */
#include "cli/AccountOptions.h"

#include <cstring>
#include <iostream>
#include <optional>

#include "engine/discord/LoopbackOrigin.h"
#include "engine/text/JsWhitespace.h"

namespace sw::cli {

namespace {

constexpr std::string_view TOKEN_OPTION = "--token";

}  // namespace

void AccountOptions::addTo(CLI::App& command) {
    command
        .add_option("--token", token_, "Discord token (or set SCROLLWISE_TOKEN, which keeps it out of ps)")
        ->envname("SCROLLWISE_TOKEN");
    command.add_flag("--bot", bot_, "the token is a bot token");
    command.add_option("--discord-origin", discordOrigin_,
                       "talk to a Discord test server on this computer, e.g. http://127.0.0.1:8123");
    command.add_option(
        "--discord-media-origin", discordMediaOrigin_,
        "with --discord-origin: the test server's media host, when it has an origin of its own");
}

AccountOptions::Account AccountOptions::resolve() const {
    Account account;
    // The token is trimmed of JavaScript whitespace first, so one made only of spaces or newlines
    // counts as missing.
    account.token = std::string(text::trimJsWhitespace(token_));
    if (account.token.empty()) {
        throw UsageError("no token: pass --token or set SCROLLWISE_TOKEN");
    }
    account.kind = bot_ ? discord::TokenKind::Bot : discord::TokenKind::User;
    account.endpoints = endpoints();
    return account;
}

discord::Endpoints AccountOptions::endpoints() const {
    if (discordOrigin_.empty()) {
        // The media origin only replaces the media proxy of endpoints built from --discord-origin,
        // so on its own it has nothing to apply to.
        if (!discordMediaOrigin_.empty()) {
            throw UsageError("--discord-media-origin needs --discord-origin");
        }
        return discord::Endpoints{};
    }
    discord::Endpoints endpoints = loopbackEndpoints(discordOrigin_);
    if (!discordMediaOrigin_.empty()) {
        // Only mediaProxy comes from the second origin; every other address stays that of
        // --discord-origin.
        endpoints.mediaProxy = loopbackEndpoints(discordMediaOrigin_).mediaProxy;
    }
    return endpoints;
}

AccountOptions::Session AccountOptions::open(const std::function<void(const Account&)>& checkUsage) const {
    Session session;
    try {
        session.account = resolve();
        // The subcommand's checks run in the same try, so their UsageError also gives status 2,
        // and no client is made until every usage check passed.
        checkUsage(session.account);
    } catch (const UsageError& error) {
        std::cerr << "scrollwise-cli: " << error.what() << "\n";
        session.exitStatus = 2;
        return session;
    }
    try {
        // A failing HttpClient constructor leaves session.http null with status 1.
        session.http = std::make_unique<net::HttpClient>();
    } catch (const std::exception& error) {
        std::cerr << "scrollwise-cli: " << error.what() << "\n";
        session.exitStatus = 1;
    }
    return session;
}

discord::Endpoints loopbackEndpoints(const std::string& origin) {
    std::optional<discord::Endpoints> endpoints = discord::loopbackEndpoints(origin);
    if (!endpoints) {
        throw UsageError(
            "--discord-origin must be an http or https origin on this computer "
            "(127.0.0.1, [::1] or localhost), e.g. http://127.0.0.1:8123");
    }
    return *endpoints;
}

void hideTokenArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        char* value = nullptr;
        // With the separate form the value is the next argument, and i moves past it so it is not
        // itself read as an option.
        if (argument == TOKEN_OPTION && i + 1 < argc) {
            value = argv[++i];
        } else if (std::strncmp(argument, "--token=", TOKEN_OPTION.size() + 1) == 0) {
            value = argument + TOKEN_OPTION.size() + 1;
        }
        if (value != nullptr) {
            std::memset(value, 'x', std::strlen(value));
        }
    }
}

}  // namespace sw::cli
