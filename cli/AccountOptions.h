#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/discord/Endpoints.h"
#include "engine/discord/TokenKind.h"
#include "engine/net/HttpClient.h"

namespace sw::cli {

// Bad usage found after parsing (a missing token, a refused origin, a malformed id): the
// subcommand prints the message on one line and exits with status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The account a subcommand talks to Discord with: --token (or SCROLLWISE_TOKEN), --bot, and
// --discord-origin for a test server on this machine (with --discord-media-origin when it serves
// Discord's media host apart).
class AccountOptions {
  public:
    struct Account {
        std::string token;
        discord::TokenKind kind = discord::TokenKind::User;
        discord::Endpoints endpoints;
    };

    void addTo(CLI::App& command);

    // The account to use. Raises UsageError when no token is given or the origin is refused.
    Account resolve() const;
    // Discord's addresses, those of --discord-origin (and --discord-media-origin) when given: what
    // documents link to, also when no request is made. Raises UsageError when an origin is refused.
    discord::Endpoints endpoints() const;

    // The account and an HTTP client to reach Discord with. exitStatus is 0 when both are ready;
    // otherwise the reason is printed and it is 2 for bad usage, 1 when no client could be made.
    struct Session {
        Account account;
        std::unique_ptr<net::HttpClient> http;
        int exitStatus = 0;
    };

    // Resolves the account, then runs checkUsage (the subcommand's own checks, which raise
    // UsageError), then makes the HTTP client.
    Session open(const std::function<void(const Account&)>& checkUsage) const;

  private:
    std::string token_;
    bool bot_ = false;
    std::string discordOrigin_;
    std::string discordMediaOrigin_;
};

// Endpoints on one origin, accepted only when it is http or https on this machine
// (127.0.0.1, [::1] or localhost, with an optional port). Raises UsageError otherwise.
discord::Endpoints loopbackEndpoints(const std::string& origin);

// Overwrites the value of every --token argument in place, so the token does not stay readable
// in the process's command line (ps, /proc) while it runs. Call once the arguments are parsed.
void hideTokenArguments(int argc, char** argv);

}  // namespace sw::cli
