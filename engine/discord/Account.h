#pragma once

#include <optional>
#include <string>

namespace sw::discord {

// The signed-in account as the program shows it.
struct Account {
    std::string id;
    std::string username;
    std::optional<std::string> globalName;  // absent when Discord has none
    std::string discriminator;              // "0" for accounts without one (the new user names)
    std::optional<std::string> avatarUrl;   // 128 px avatar on the CDN; absent without an avatar
};

}  // namespace sw::discord
