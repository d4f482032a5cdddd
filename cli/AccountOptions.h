#pragma once

#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string>

#include "engine/discord/Endpoints.h"
#include "engine/discord/TokenKind.h"

namespace sw::cli {

// Bad usage found after parsing (a missing token, a refused origin, a malformed id): the
// subcommand prints the message on one line and exits with status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The account a subcommand talks to Discord with: --token (or SCROLLWISE_TOKEN), --bot, and
// --discord-origin for a test server on this machine.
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

  private:
    std::string token_;
    bool bot_ = false;
    std::string discordOrigin_;
};

// Endpoints on one origin, accepted only when it is http or https on this machine
// (127.0.0.1, [::1] or localhost, with an optional port). Raises UsageError otherwise.
discord::Endpoints loopbackEndpoints(const std::string& origin);

// Overwrites the value of every --token argument in place, so the token does not stay readable
// in the process's command line (ps, /proc) while it runs. Call once the arguments are parsed.
void hideTokenArguments(int argc, char** argv);

}  // namespace sw::cli
