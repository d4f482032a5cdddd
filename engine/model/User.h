#pragma once

#include <optional>
#include <string>

namespace sw::model {

// A Discord user as messages, members and channels carry it.
struct User {
    std::string id;
    std::optional<std::string> username;
    std::optional<std::string> global_name;    // display name; null for accounts without one
    std::optional<std::string> discriminator;  // "0" for accounts on the new name scheme
    std::optional<std::string> avatar;         // image hash; "a_…" is animated
    std::optional<bool> bot;
};

}  // namespace sw::model
