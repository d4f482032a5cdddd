#pragma once

#include <optional>
#include <string>

#include "engine/model/User.h"

namespace sw::model {

// The slash command that a bot's message answers.
struct Interaction {
    std::optional<std::string> id;
    std::optional<std::string> name;  // the command
    std::optional<User> user;
};

struct Call {
    std::optional<std::string> ended_timestamp;
};

}  // namespace sw::model
