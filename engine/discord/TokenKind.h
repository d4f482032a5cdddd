#pragma once

#include <optional>
#include <string_view>

namespace sw::discord {

// Whether the token belongs to a user account or to a bot application.
enum class TokenKind { User, Bot };

constexpr std::string_view tokenKindName(TokenKind kind) {
    return kind == TokenKind::Bot ? "bot" : "user";
}

// Reads "user" or "bot"; anything else is not a token kind.
constexpr std::optional<TokenKind> parseTokenKind(std::string_view name) {
    if (name == "user") {
        return TokenKind::User;
    }
    if (name == "bot") {
        return TokenKind::Bot;
    }
    return std::nullopt;
}

}  // namespace sw::discord
