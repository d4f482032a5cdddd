#pragma once

#include <string_view>

namespace sw::discord {

// Whether the token belongs to a user account or to a bot application.
enum class TokenKind { User, Bot };

constexpr std::string_view tokenKindName(TokenKind kind) {
    return kind == TokenKind::Bot ? "bot" : "user";
}

}  // namespace sw::discord
